#include "platform/win32/WakeInstant.h"

#include <algorithm>
#include <vector>

namespace os {

namespace {

constexpr FileTimeTicks TicksPerDay = 864'000'000'000LL;

} // namespace

FileTimeTicks FirstUtcReaching(FileTimeTicks local, const std::function<FileTimeTicks(FileTimeTicks utc)>& localOf)
{
    // Every offset from UTC lies within a day: the answer lies between these two.
    const FileTimeTicks early = local - TicksPerDay;
    const FileTimeTicks late = local + TicksPerDay;
    const FileTimeTicks earlyLocal = localOf(early);
    const FileTimeTicks lateLocal = localOf(late);
    if (earlyLocal == 0 || lateLocal == 0)
        return 0;
    const FileTimeTicks earlyOffset = earlyLocal - early;
    const FileTimeTicks lateOffset = lateLocal - late;

    // Within a stretch of one offset the clock runs with UTC, so it first reads `local` either at
    // local minus that offset, or where the stretch begins, at a change of the offset.
    std::vector<FileTimeTicks> candidates{local - earlyOffset, local - lateOffset};
    if (earlyOffset != lateOffset) {
        FileTimeTicks before = early; // still the early offset
        FileTimeTicks after = late;   // already the late one
        while (after - before > 1) {
            const FileTimeTicks middle = before + (after - before) / 2;
            const FileTimeTicks middleLocal = localOf(middle);
            if (middleLocal == 0)
                return 0;
            (middleLocal - middle == earlyOffset ? before : after) = middle;
        }
        candidates.push_back(after);
    }
    std::sort(candidates.begin(), candidates.end());
    for (const FileTimeTicks candidate : candidates) {
        if (candidate < early || candidate > late)
            continue;
        const FileTimeTicks reads = localOf(candidate);
        if (reads == 0)
            return 0;
        if (reads >= local)
            return candidate;
    }
    return local - lateOffset;
}

} // namespace os
