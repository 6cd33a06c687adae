#pragma once

#include <QPlainTextEdit>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Memo.h"

namespace qtbackend {

// A multi-line box. The model keeps CR LF line ends, the widget LF; every change the user makes
// reaches the model as the whole new text.
class MemoPeer : public WidgetPeer {
public:
    explicit MemoPeer(vcl::TMemo& memo);

    vcl::TMemo& Memo() const { return static_cast<vcl::TMemo&>(Control()); }

protected:
    void UpdateOwn(vcl::Property property) override;
    void ApplyColour() override;
    KeyOutcome HandleKey(QKeyEvent& key) override;

private:
    void TextChangedByWidget();
};

} // namespace qtbackend
