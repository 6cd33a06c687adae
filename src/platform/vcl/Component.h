#pragma once

#include <string>
#include <vector>

namespace vcl {

// Anything a form owns: controls, timers, menus, dialogs. An owner knows its components so that
// the backend can give each its peer once the form has been built (Loaded), as the original
// platform creates window handles after a form's design has been read.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // A free integer for the program's own use.
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Called once, owner first, after the whole owner has been constructed.
    virtual void Loaded();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    std::string name_;
    int tag_ = 0;
};

} // namespace vcl
