#pragma once

#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Memo.h"

namespace tavenor {

// The message dialog: shows the last notice's message without blocking; closing it silences the
// alarm sound. Its memo also carries the text of Color.dat.
class TForm3 : public vcl::TForm {
public:
    explicit TForm3(vcl::TComponent* owner);

    vcl::TMemo Memo1{this};
    vcl::TBitBtn BitBtn1{this};

    void BitBtn1Click();
    void FormClose(vcl::TCloseAction& action);
};

extern TForm3* Form3;

} // namespace tavenor
