#pragma once

namespace media {

// Starts GStreamer the first time a sound is needed, so a run that plays nothing loads no
// plugin and scans no registry. Safe to call any number of times, from any thread; throws
// sysutils::EMCIDeviceError when GStreamer cannot start.
void EnsureGstreamer();

} // namespace media
