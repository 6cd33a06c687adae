#pragma once

#include <QLabel>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Label.h"

namespace qtbackend {

// A label: plain text with the model's alignment and wrapping. Its size comes from the model,
// which measures the text through the widget set when AutoSize is on. Its screen-reader name is
// its text, so it gets no accessible name of its own.
class LabelPeer : public WidgetPeer {
public:
    explicit LabelPeer(vcl::TLabel& label);

    vcl::TLabel& Label() const { return static_cast<vcl::TLabel&>(Control()); }

protected:
    void UpdateOwn(vcl::Property property) override;
    bool WantsAccessibleName() const override { return false; }
};

} // namespace qtbackend
