#pragma once

#include "app/AlarmRecord.h"
#include "platform/media/MediaPlayer.h"
#include "platform/vcl/BitBtn.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"

namespace tavenor {

// The warning dialog: opens modally a set time before the alarm with a sentence naming what is
// about to happen, a live countdown of the lead from the moment it opened, and an optional sound
// that it never stops. "OK" and the close box let the alarm go ahead; "Zrušit" may cancel it.
class TForm2 : public vcl::TForm {
public:
    explicit TForm2(vcl::TComponent* owner);

    vcl::TLabel Label1{this}, Label2{this}, Label5{this};
    vcl::TBitBtn BitBtn1{this}, BitBtn2{this};
    vcl::TEdit Edit1{this};
    media::TMediaPlayer MediaPlayer1{this};
    vcl::TTimer Timer1{this};

    sysutils::TDateTime ShownAt = 0;

    // Fills and lays out the dialog for the record's kind and warning sound, shows it modally and
    // returns when it has closed (or has been hidden without a result).
    void RaiseWarning(const AlarmRecord& record);

    void FormShow();
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();
};

extern TForm2* Form2;

} // namespace tavenor
