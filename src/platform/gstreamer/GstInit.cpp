#include "platform/gstreamer/GstInit.h"

#include <gst/gst.h>

#include <mutex>
#include <string>

#include "platform/sysutils/Exceptions.h"

namespace media {

namespace {

std::once_flag initOnce;
std::string initFailure;

void InitOnce()
{
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        initFailure = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
    }
}

} // namespace

void EnsureGstreamer()
{
    std::call_once(initOnce, InitOnce);
    if (!initFailure.empty())
        throw sysutils::EMCIDeviceError("Zvukový systém GStreamer nelze spustit: " + initFailure);
}

} // namespace media
