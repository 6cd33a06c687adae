; The Windows installer of Tavenor, built on Linux with makensis by scripts/package-windows.sh:
;   makensis -DSTAGE=<folder with tavenor.exe and its data> -DOUTFILE=<setup.exe> -DVERSION=1.0 -DICON=<tavenor.ico> installer.nsi
; It installs into Program Files, makes the Start-menu entry "Tavenor" and an uninstaller. The
; uninstaller removes the program and its entries and leaves the user's saved alarm (registry)
; and colour (Color.dat in %APPDATA%\Orvelin\Tavenor) alone, and says so.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!ifndef VERSION
  !define VERSION "1.0"
!endif

Name "Tavenor ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tavenor"
InstallDirRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavenor" "InstallLocation"
BrandingText "Tavenor ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavenor"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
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
  Delete "$SMPROGRAMS\Tavenor.lnk"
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

  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Classes\AppUserModelId\cz.orvelin.Tavenor"
  DeleteRegKey HKCU "Software\Classes\AppUserModelId\cz.orvelin.Tavenor"
  ; The start at login the program wrote while an alarm was saved: it would start nothing now.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Tavenor"
  ; The saved alarms under Software\Orvelin\Tavenor\<user> are the users' and stay.
  DetailPrint "Uložený alarm a barva pozadí zůstávají zachovány."
SectionEnd
