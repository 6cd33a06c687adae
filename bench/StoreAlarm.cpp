// Puts an armed alarm-clock alarm a day ahead in the user's hive, the hive the program itself
// would read at start (XDG_CONFIG_HOME's), written by the program's own writer as closing the
// main window stores it. scripts/bench.sh's "armed" programs start from it.
//   bench_store_alarm

#include <QDateTime>
#include <QTime>

#include <cstdio>

#include "app/AlarmRecord.h"
#include "platform/os/Registry.h"
#include "platform/qt/QtPlatform.h"
#include "platform/sysutils/Exceptions.h"
#include "store/SavedAlarm.h"

int main()
{
    // Whole seconds, as the main window's fields give an alarm clock.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const sysutils::TDateTime today = qtbackend::ToDateTime(now);

    tavenor::AlarmRecord record;
    record.Armed = true;
    record.AtSetTime = true;
    record.AlarmAt = today + 1;
    record.ArmedAt = today;
    record.AlarmMessage = "bench";
    record.Kind = tavenor::atNotice;

    os::TRegistry registry;
    tavenor::SavedAlarm saved(registry);
    try {
        if (saved.StoreAlarm(record, 0) == tavenor::SavedAlarm::StoreResult::Stored)
            return 0;
        std::fprintf(stderr, "bench_store_alarm: the user's key cannot be opened\n");
    } catch (const sysutils::Exception& failure) {
        std::fprintf(stderr, "bench_store_alarm: %s\n", failure.Message().c_str());
    }
    return 1;
}
