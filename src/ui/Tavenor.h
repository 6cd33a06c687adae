#pragma once

#include <memory>

#include "app/AlarmEngine.h"
#include "app/AlarmHost.h"
#include "app/AlarmKeeper.h"
#include "app/AlarmRecord.h"
#include "app/Arming.h"
#include "platform/media/MediaPlayer.h"
#include "platform/os/Registry.h"
#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/BitBtn.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GroupBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/UpDown.h"
#include "power/PowerActions.h"
#include "store/ColourScheme.h"
#include "store/FirstShow.h"

namespace tavenor {

// The main window: the clock and calendar line, the alarm's fields with their editing rules, the
// colour list and the three buttons, the tray icon with its menu, and the tick. The alarm itself
// (record, engine, saved alarm, holds, scripts) is the keeper's, which the window asks; the
// subsystems below reach the windows only through the interfaces it implements here.
// Its handlers live in several files by concern: Tavenor.cpp (design and the wiring of events),
// TavenorFields.cpp (editing rules), TavenorAlarm.cpp (tick, arming, hosts), TavenorStore.cpp
// (first show and close), TavenorColour.cpp (the colour scheme), TavenorTray.cpp (the tray menu,
// the buttons and their pictures).
class TForm1 : public vcl::TForm,
               private AlarmHost,
               private ArmingHost,
               private PowerHost,
               private FirstShowSteps,
               private ColourTarget {
public:
    explicit TForm1(vcl::TComponent* owner);
    ~TForm1() override;

    // The top row.
    vcl::TGroupBox GroupBox1{this}, GroupBox2{this}, GroupBox4{this};
    vcl::TLabel Label1{this}, Label2{this}, Label15{this};

    // The alarm group.
    vcl::TGroupBox GroupBox3{this};
    vcl::TLabel Label3{this}, Label4{this}, Label5{this}, Label6{this};
    vcl::TLabel Label7{this}, Label8{this}, Label9{this}, Label10{this};
    vcl::TLabel Label11{this}, Label12{this}, Label13{this}, Label16{this};
    vcl::TEdit Edit1{this}; // hours: of the alarm clock's time of day, or of the minutka's duration
    vcl::TEdit Edit2{this}; // minutes, as Edit1
    vcl::TEdit Edit3{this}; // seconds, as Edit1
    vcl::TEdit Edit4{this}; // the alarm clock's day
    vcl::TEdit Edit5{this}; // the alarm clock's month
    vcl::TEdit Edit6{this}; // the alarm clock's year
    vcl::TUpDown UpDown1{this}, UpDown2{this}, UpDown3{this}, UpDown4{this}, UpDown5{this}, UpDown6{this};
    vcl::TComboBox ComboBox1{this}, ComboBox2{this};
    vcl::TEdit Edit7{this}; // the message a notice shows
    vcl::TCheckBox CheckBox3{this}, CheckBox4{this}, CheckBox2{this};
    vcl::TEdit Edit9{this};  // the alarm sound's file
    vcl::TEdit Edit10{this}; // the warning sound's file
    vcl::TEdit Edit8{this};  // the warning's lead, in the unit of ComboBox3
    vcl::TBitBtn BitBtn4{this}, BitBtn5{this};
    vcl::TUpDown UpDown7{this};
    vcl::TComboBox ComboBox3{this};

    // The bottom row.
    vcl::TBevel Bevel2{this}, Bevel1{this};
    vcl::TLabel Label14{this};
    vcl::TComboBox ComboBox4{this};
    vcl::TBitBtn BitBtn1{this}, BitBtn3{this}, BitBtn2{this};

    // Not seen.
    vcl::TEdit e{this};
    vcl::TListBox ListBox1{this};
    media::TMediaPlayer MediaPlayer1{this};
    vcl::TTimer Timer1{this}, Timer2{this}, Timer3{this};
    vcl::TOpenDialog OpenDialog1{this};
    vcl::TPopupMenu PopupMenu1{this};
    vcl::TMenuItem Obnovit1{this}, Zruitalarm1{this}, N1{this}, Vypnoutpota1{this}, Restartovatpota1{this},
        Odhlsituivatele1{this}, Aktivovatspornreim1{this}, Hybernace1{this}, N2{this}, Oaplikaci1{this}, Konec1{this};
    tray::TCoolTrayIcon ikona{this};

    AlarmKeeper& Keeper() { return keeper_; }
    AlarmRecord& Record() { return keeper_.Record(); }
    AlarmEngine& Engine() { return keeper_.Engine(); }

    // The run starts in the tray (minimized where there is none): the window shows first
    // minimized, so it never comes up, and hides into the tray once the first show has restored
    // the saved alarm. Called before the application runs.
    void StartInTray();

    // Handlers, named after control and event.
    void FormCreate();
    void FormShow();
    void FormClose(vcl::TCloseAction& action);
    void Timer1Timer();
    void FormKeyPress(char& key);
    void FieldChange(vcl::TEdit& edit, vcl::TUpDown& spin);
    void Edit8Change();
    void SpinClick(vcl::TEdit& edit, vcl::TUpDown& spin);
    void UpDown6Click();
    void SpinChanging(vcl::TEdit& edit);
    void MinutesOrSecondsExit(vcl::TEdit& edit);
    void ComboBox1Change();
    void ComboBox2Click();
    void ComboBox3Click();
    void ComboBox4Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void Obnovit1Click();
    void Zruitalarm1Click();
    void Oaplikaci1Click();
    void Konec1Click();
    void Timer2Timer();
    void Timer3Timer();
    void ApplicationEndSession();
    void ApplicationSecondStart();

private:
    void DesignTopRow();
    void DesignAlarmGroup();
    void DesignBottomRow();
    void DesignHiddenParts();
    void DesignTrayMenu();
    void DesignGlyphs();
    void WireEvents();
    void ChooseSoundFile(vcl::TEdit& path);
    // What the tray menu's first item offers, with the caption and glyph that go with it.
    enum class FirstTrayItem { Restore, Minimize };
    void ShowFirstTrayItem(FirstTrayItem which);
    ArmingFields ReadArmingFields();
    // When the tick next has something to show or do.
    vcl::TTimer::Delay NextTick();

    // AlarmHost
    void RefreshCalendar() override;
    int ShowMainBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void SetCancelItemVisible(bool visible) override;
    void PlayAlarmSound(const std::string& path) override;
    void ShowNotice(const std::string& message) override;
    void RunPowerAction(std::int32_t kind) override;
    void OpenWarning(const AlarmRecord& record) override;
    void HideWarning() override;
    std::string WarningLeadText() override;
    std::string WarningSentenceShown() override;
    void BringWarningToFront() override;
    void SetTrayHint(const std::string& hint) override;
    void TickSoon() override { Timer1.TickSoon(); }
    int Cancelled() override { return Tag(); }
    void SetCancelled(int cancelled) override { SetTag(cancelled); }
    // ArmingHost
    void ShowArmingBox(const std::string& text, const std::string& caption) override;
    void SetWarningLeadText(const std::string& text) override;
    void ShowRestoreItem() override;
    void HideMainFormToTray() override;
    void ShowArmedFields(const ArmingFields& fields) override;
    // PowerHost
    void CloseMainWindow() override;
    void ShowPowerFailure(const std::string& text, const std::string& caption) override;
    // FirstShowSteps
    void LoadNameDays() override;
    void RestoreSavedAlarm() override;
    void FillTimeAndDateFields(int& day, int& month) override;
    void LoadColour() override;
    void SetFirstShowNameDay(int day, int month) override;
    void BindApplicationEvents() override;
    void SyncColourList() override;
    void FocusFirstField() override;
    // ColourTarget
    vcl::TColor MainColour() override { return Colour(); }
    void SetMainColour(vcl::TColor colour) override { SetColour(colour); }
    void SpreadColour() override;

    bool startInTray_ = false;
    // Last, so that it lets go of the system's holds first when the window goes.
    AlarmKeeper keeper_{*this, *this};
};

extern TForm1* Form1;

} // namespace tavenor
