#include "platform/os/HiveStore.h"

#include <cerrno>

#include "platform/os/Files.h"
#include "platform/os/HiveSyntax.h"
#include "platform/os/ProgramFolders.h"
#include "platform/os/System.h"

namespace os {

namespace {

std::optional<HiveFault>& PendingFault()
{
    static std::optional<HiveFault> fault;
    return fault;
}

// The step at which this save is to fail, when the test hook chose it.
std::optional<HiveFaultStep> TakeFaultForThisSave()
{
    auto& fault = PendingFault();
    if (!fault || --fault->onSave > 0)
        return std::nullopt;
    const HiveFaultStep step = fault->step;
    fault.reset();
    return step;
}

} // namespace

void SetHiveFaultForTesting(std::optional<HiveFault> fault)
{
    PendingFault() = fault;
}

bool HiveStore::SetAside()
{
    const std::string base = path_ + ".damaged-" + LocalTimeStamp();
    for (int counter = 1; counter < 1000; ++counter) {
        const std::string target = counter == 1 ? base : base + "-" + std::to_string(counter);
        if (RenameNoReplace(path_, target)) {
            setAsidePath_ = target;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::optional<Hive> HiveStore::Load()
{
    if (path_.empty())
        return std::nullopt;
    StoredFile file = ReadStoredFile(path_);
    switch (file.status) {
    case ReadStatus::Missing:
        return Hive();
    case ReadStatus::NoFolder:
    case ReadStatus::NoPermission:
    case ReadStatus::Failed:
        // Not ours to judge: the file stays where it is, untouched, and no key opens.
        return std::nullopt;
    case ReadStatus::NotRegular:
        // A FIFO, device or folder holds no hive; moved aside like a damaged file.
        if (!SetAside())
            return std::nullopt;
        return Hive();
    case ReadStatus::Read:
        break;
    }
    if (auto hive = ParseHive(file.bytes))
        return hive;
    if (!SetAside())
        return std::nullopt;
    return Hive();
}

bool HiveStore::Save(const Hive& hive)
{
    const std::optional<HiveFaultStep> failAt = TakeFaultForThisSave();
    if (path_.empty())
        return false;
    const std::string folder = ExtractFileDir(path_);
    if (!MakeFolders(folder.empty() ? std::string(".") : folder))
        return false;
    return SaveStoredFile(path_, FormatHive(hive), SaveKind::Private, failAt);
}

} // namespace os
