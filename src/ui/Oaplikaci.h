#pragma once

#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"

namespace tavenor {

// The about dialog: the program's name and version, who made it, and the rights notice.
class TForm4 : public vcl::TForm {
public:
    explicit TForm4(vcl::TComponent* owner);

    vcl::TLabel Label1{this}, Label2{this}, Label3{this}, Label4{this}, Label5{this}, Label6{this};
    vcl::TBitBtn BitBtn1{this};
};

extern TForm4* Form4;

} // namespace tavenor
