#include "store/MirrorFailure.h"

namespace tavenor {

namespace {

std::string Why(os::StoreError error)
{
    switch (error) {
    case os::StoreError::DiskFull: return "na disku není místo";
    case os::StoreError::ReadOnly: return "složka s nastavením je jen pro čtení";
    case os::StoreError::NoPermission: return "do složky s nastavením nelze zapisovat (přístup odepřen)";
    case os::StoreError::TooLarge: return "soubor s nastavením by byl větší než 128 MB a program by ho už nepřečetl";
    case os::StoreError::None:
    case os::StoreError::Other: break;
    }
    return "zápis do souboru s nastavením selhal";
}

} // namespace

std::string MirrorFailureSummary(const MirrorFailure& failure)
{
    return failure.armed ? "Alarm je nastaven, ale nepodařilo se ho uložit: " + Why(failure.error) + "."
                         : "Alarm je zrušen, ale zrušení se nepodařilo uložit: " + Why(failure.error) + ".";
}

std::string MirrorFailureText(const MirrorFailure& failure)
{
    std::string text = MirrorFailureSummary(failure);
    if (failure.armed)
        text += "\nSkončí-li program nečekaně, alarm se při příštím spuštění neobnoví.";
    if (failure.olderAlarmMayReturn)
        text += "\nPři příštím spuštění se může vrátit dříve uložený alarm.";
    text += "\nUložit se to program pokusí znovu při každé změně alarmu a při ukončení.";
    return text;
}

} // namespace tavenor
