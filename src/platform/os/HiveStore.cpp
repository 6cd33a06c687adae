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

std::optional<std::size_t>& BoundForTesting()
{
    static std::optional<std::size_t> bound;
    return bound;
}

} // namespace

std::size_t LargestHive()
{
    return BoundForTesting().value_or(kLargestHive);
}

void SetLargestHiveForTesting(std::optional<std::size_t> bound)
{
    BoundForTesting() = bound;
}

void SetHiveFaultForTesting(std::optional<HiveFault> fault)
{
    PendingFault() = fault;
}

bool HiveStore::SetAside()
{
    // A link is the user's (dotfiles kept elsewhere): the damaged file is the one it points at.
    const std::optional<std::string> target = ResolveStoredPath(path_);
    if (!target)
        return false;
    const std::string base = *target + ".damaged-" + LocalTimeStamp();
    for (int counter = 1; counter < 1000; ++counter) {
        const std::string aside = counter == 1 ? base : base + "-" + std::to_string(counter);
        if (RenameNoReplace(*target, aside)) {
            setAsidePath_ = aside;
            // An empty hive where the damaged one was, so the link has a file to point at and the
            // next save writes through it rather than replacing it.
            if (*target != path_)
                SaveStoredFile(*target, std::string(), SaveKind::Private);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::optional<Hive> HiveStore::Load()
{
    known_.reset();
    if (path_.empty())
        return std::nullopt;
    StoredFile file = ReadStoredFile(path_, LargestHive());
    switch (file.status) {
    case ReadStatus::Missing:
        known_ = IdentifyStoredFile(path_);
        return Hive();
    case ReadStatus::NoFolder:
    case ReadStatus::NoPermission:
    case ReadStatus::Failed:
        // Not ours to judge: the file stays where it is, untouched, and no key opens.
        lastErrno_ = file.status == ReadStatus::NoPermission ? EACCES : file.status == ReadStatus::NoFolder ? ENOTDIR : EIO;
        return std::nullopt;
    case ReadStatus::NotRegular:
        // A FIFO, device or folder holds no hive; moved aside like a damaged file.
        if (!SetAside()) {
            lastErrno_ = errno;
            return std::nullopt;
        }
        known_ = IdentifyStoredFile(path_);
        return Hive();
    case ReadStatus::Read:
        break;
    }
    if (!file.cut) {
        ++parses_;
        std::optional<Hive> hive = ParseHive(file.bytes);
        file.bytes = std::string(); // the text's memory goes before the caller works on the hive
        if (hive) {
            known_ = file.identity;
            return hive;
        }
    }
    if (!SetAside()) {
        lastErrno_ = errno;
        return std::nullopt;
    }
    known_ = IdentifyStoredFile(path_);
    return Hive();
}

bool HiveStore::Save(const Hive& hive)
{
    const std::optional<HiveFaultStep> failAt = TakeFaultForThisSave();
    known_.reset();
    if (path_.empty())
        return false;
    const std::string folder = ExtractFileDir(path_);
    if (!MakeFolders(folder.empty() ? std::string(".") : folder)) {
        lastErrno_ = errno;
        return false;
    }
    const std::string text = FormatHive(hive);
    if (text.size() > LargestHive()) {
        // A file the next Load would set aside as damage, and with it everyone else's keys.
        lastErrno_ = EFBIG;
        return false;
    }
    if (SaveStoredFile(path_, text, SaveKind::Private, failAt, &known_))
        return true;
    lastErrno_ = errno;
    return false;
}

bool HiveStore::Unchanged() const
{
    if (!known_)
        return false;
    const std::optional<FileIdentity> now = IdentifyStoredFile(path_);
    return now && *now == *known_;
}

} // namespace os
