; The Windows installer of Tavenor, built on Linux with makensis by scripts/package-windows.sh:
;   makensis -DSTAGE=<folder with tavenor.exe and its data> -DOUTFILE=<setup.exe> -DVERSION=1.0 -DICON=<tavenor.ico>
;            -DWIZARD=<wizard.bmp> installer.nsi
; It installs into Program Files, makes the Start-menu entry "Tavenor" and an uninstaller. The
; uninstaller removes the program and its entries and leaves the user's saved alarm (registry)
; and colour (Color.dat in %APPDATA%\Orvelin\Tavenor) alone, and says so.
; A copy of the program running in this session is first asked to end as the end of the Windows
; session ends it (what the Restart Manager does), which stores its alarm as "Konec" in the tray
; does; one that does not end is the user's to end, or nothing is changed. The uninstaller never
; says it removed the program while files of it are left.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define ENDSESSION_CLOSEAPP 0x00000001
!define SYNCHRONIZE 0x00100000

!ifndef VERSION
  !define VERSION "1.0"
!endif

Name "Tavenor ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavenor"
InstallDirRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavenor" "InstallLocation"
BrandingText "Tavenor ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavenor"
; What a copy of the program holds in the session while it runs, and its windows' class.
!define COPY_MUTEX "Local\cz.orvelin.Tavenor"
!define FORM_CLASS "Tavenor.Form"

; A file in use is not skipped: the install either replaces it or stops.
AllowSkipFiles off

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The welcome and finish pages' picture, made from the icon by scripts/wizard_picture.py.
!ifdef WIZARD
  !define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
  !define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!endif
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "Průvodce nainstaluje program Tavenor ${VERSION}, budík, minutku a časovač vypnutí počítače.$\r$\n$\r$\nPokračujte kliknutím na Další."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "run now" on the last page: the installer runs as administrator, and so would the program.
!define MUI_FINISHPAGE_TEXT "Tavenor ${VERSION} je nainstalován. Spustíte jej z nabídky Start, položkou Tavenor."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The page that says the program was removed is not shown when it was not.
!define MUI_PAGE_CUSTOMFUNCTION_PRE un.SkipFinishWhenFailed
!define MUI_FINISHPAGE_TITLE "Tavenor byl odinstalován"
!define MUI_FINISHPAGE_TEXT "Program Tavenor byl z počítače odebrán.$\r$\n$\r$\nVáš uložený alarm (v registru, klíč Orvelin\Tavenor) a zvolená barva pozadí (soubor Color.dat ve složce %APPDATA%\Orvelin\Tavenor) zůstaly zachovány, pro případ, že program nainstalujete znovu. Smazat je můžete ručně."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "Czech"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductName" "Tavenor"
VIAddVersionKey /LANG=${LANG_CZECH} "CompanyName" "Orvelin"
VIAddVersionKey /LANG=${LANG_CZECH} "FileDescription" "Instalace programu Tavenor"
VIAddVersionKey /LANG=${LANG_CZECH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_CZECH} "LegalCopyright" "© 2026 Tým Tavenor"

Var CopyStillRuns

; Ends a copy of the program that runs in this session, storing its alarm: each of its windows is
; told that the session ends (the main one closes as by its close box, whose handler stores the
; alarm and the colour), and the copy is given 10 s to let go of its mutex. One that does not is
; the user's to end (Retry) or the installer stops (Cancel; the default when silent), changing
; nothing.
!macro END_RUNNING_COPY UN
Function ${UN}EndRunningCopy
  StrCpy $CopyStillRuns 0
  retry:
    StrCpy $R0 0
    ask:
      FindWindow $R0 "${FORM_CLASS}" "" 0 $R0
      IntCmp $R0 0 asked
      SendMessage $R0 ${WM_QUERYENDSESSION} 0 ${ENDSESSION_CLOSEAPP} $R2 /TIMEOUT=2000
      SendMessage $R0 ${WM_ENDSESSION} 1 ${ENDSESSION_CLOSEAPP} $R2 /TIMEOUT=2000
      Goto ask
    asked:
    StrCpy $R3 0
    wait:
      System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${COPY_MUTEX}") p .R4'
      StrCmp $R4 0 ended
      System::Call 'kernel32::CloseHandle(p R4)'
      IntOp $R3 $R3 + 1
      IntCmp $R3 50 stuck
      Sleep 200
      Goto wait
    stuck:
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Program Tavenor je spuštěn a nepodařilo se jej ukončit.$\r$\n$\r$\nUkončete jej (v oznamovací oblasti položkou Konec, nebo ve Správci úloh) a klikněte na Opakovat. Zrušit ukončí průvodce a nic nezmění." /SD IDCANCEL IDRETRY retry
      StrCpy $CopyStillRuns 1
  ended:
FunctionEnd
!macroend
!insertmacro END_RUNNING_COPY ""
!insertmacro END_RUNNING_COPY "un."

; A copy that still runs stops the installer before it changes anything (exit status 2).
Function .onInit
  Call EndRunningCopy
  StrCmp $CopyStillRuns 1 0 +2
    Abort
FunctionEnd

Var UninstallFailed

Function un.SkipFinishWhenFailed
  StrCmp $UninstallFailed 1 0 +2
    Abort
FunctionEnd

Function un.onInit
  Call un.EndRunningCopy
  StrCmp $CopyStillRuns 1 0 +2
    Abort
FunctionEnd

Section "Tavenor" Program
  SectionIn RO
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\tavenor.exe"
  ; The console companion: a console waits for it, where it would not for tavenor.exe.
  File "${STAGE}\tavenor.com"
  File "${STAGE}\names.dat"
  File "${STAGE}\tavenor.png"
  SetOutPath "$INSTDIR\bmp"
  File "${STAGE}\bmp\*.bmp"
  SetOutPath "$INSTDIR\glyphs"
  File "${STAGE}\glyphs\*.bmp"
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Tavenor.lnk" "$INSTDIR\tavenor.exe" "" "$INSTDIR\tavenor.exe" 0 SW_SHOWNORMAL "" "Budík, minutka a časovač vypnutí počítače"

  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tavenor ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Orvelin"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavenor.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; The size "Programy a funkce" shows, in KiB, of what was installed.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The name and picture of the program's toasts, for every user (the program writes its own too).
  WriteRegStr HKLM "Software\Classes\AppUserModelId\cz.orvelin.Tavenor" "DisplayName" "Tavenor"
  WriteRegStr HKLM "Software\Classes\AppUserModelId\cz.orvelin.Tavenor" "IconUri" "$INSTDIR\tavenor.png"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Only what the installer put there: the user's own files elsewhere stay.
  Delete "$INSTDIR\tavenor.exe"
  Delete "$INSTDIR\tavenor.com"
  Delete "$INSTDIR\names.dat"
  Delete "$INSTDIR\tavenor.png"
  Delete "$INSTDIR\bmp\*.bmp"
  RMDir "$INSTDIR\bmp"
  Delete "$INSTDIR\glyphs\*.bmp"
  RMDir "$INSTDIR\glyphs"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; A file still in use (a copy of another user's session runs it) stays: that is said, and the
  ; uninstall entry stays, so that it can be run again.
  ; (The uninstaller itself stays where it was run in place, with _?=, as NSIS has it.)
  IfFileExists "$INSTDIR\tavenor.exe" left
  IfFileExists "$INSTDIR\tavenor.com" left
  Goto removed
  left:
    MessageBox MB_OK|MB_ICONSTOP "Program Tavenor se nepodařilo odebrat celý: některé jeho soubory ve složce $INSTDIR jsou používány.$\r$\n$\r$\nUkončete Tavenor (i v ostatních přihlášených účtech) a spusťte odinstalaci znovu." /SD IDOK
    StrCpy $UninstallFailed 1
    SetErrorLevel 2
    Abort
  removed:
  Delete "$SMPROGRAMS\Tavenor.lnk"

  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Classes\AppUserModelId\cz.orvelin.Tavenor"
  DeleteRegKey HKCU "Software\Classes\AppUserModelId\cz.orvelin.Tavenor"
  ; The start at login the program wrote while an alarm was saved: it would start nothing now.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Tavenor"
  ; The saved alarms under Software\Orvelin\Tavenor\<user> are the users' and stay.
  DetailPrint "Uložený alarm a barva pozadí zůstávají zachovány."
SectionEnd
