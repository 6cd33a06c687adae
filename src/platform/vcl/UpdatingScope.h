#pragma once

namespace vcl {

// While it lives, a peer is writing the model's values into its widget: the widget's own change
// notices meanwhile (a text set, a selection moved, an item picked) are the program's doing, not
// the user's, and must not reach the model as input. It puts back the mark it found, so that a
// write nested inside another leaves the outer one marked.
class UpdatingScope {
public:
    explicit UpdatingScope(bool& updating) : updating_(updating), was_(updating) { updating_ = true; }
    ~UpdatingScope() { updating_ = was_; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& updating_;
    bool was_;
};

} // namespace vcl
