#include "platform/gstreamer/GstSoundDevice.h"

#include <gst/gst.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/gstreamer/GstInit.h"
#include "platform/media/SoundFileError.h"
#include "platform/sysutils/Exceptions.h"

namespace media {

namespace {

// How long Open waits for the file to preroll. Local files preroll in milliseconds; the bound
// only keeps a stuck sink from freezing the window for good.
constexpr GstClockTime PrerollTimeout = 5 * GST_SECOND;

// playbin's GstPlayFlags: audio only. Without video and text streams an MP3's cover picture or a
// stray subtitle guess never asks for a display. No volume of playbin's own either: the program
// never sets one, the sound server's volume for the stream is the user's, and playbin's own volume
// element was never let go with its pipeline behind a sink that has no volume of its own (one
// element and its pads kept for each sound played).
constexpr guint PlayAudioOnly = 1u << 1;

// What the sound server is told about the stream: an event sound (the desktop's mixer and its
// ducking rules treat alarms as such) and, when given, the program's icon for the mixer's list.
// Sinks that talk to a sound server (the desktop's, chosen by autoaudiosink, or one named in
// TAVENOR_AUDIO_SINK) take these as their "stream-properties"; others have no such property.
void DescribeStream(GstElement*, GstElement* element, gpointer data)
{
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "stream-properties");
    if (!property || property->value_type != GST_TYPE_STRUCTURE)
        return;
    const auto* iconName = static_cast<const std::string*>(data);
    GstStructure* properties = gst_structure_new("properties", "media.role", G_TYPE_STRING, "event", nullptr);
    if (!iconName->empty())
        gst_structure_set(properties, "application.icon_name", G_TYPE_STRING, iconName->c_str(), nullptr);
    g_object_set(element, "stream-properties", properties, nullptr);
    gst_structure_free(properties);
}

// GStreamer's own messages are terse and not translated; the file itself is checked first so
// that the usual mistakes get a plain Czech reason.
void CheckReadableFile(const std::string& path)
{
    if (path.empty())
        ThrowCannotOpen(path, "není zadán název souboru");
    // O_NONBLOCK so that a named pipe does not hang the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            ThrowCannotOpen(path, "soubor neexistuje");
        case EACCES:
        case EPERM:
            ThrowCannotOpen(path, "přístup odepřen");
        default:
            ThrowCannotOpen(path, std::string("chyba systému (") + std::strerror(error) + ")");
        }
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular)
        ThrowCannotOpen(path, S_ISDIR(info.st_mode) ? "je to složka, ne soubor" : "není to obyčejný soubor");
    if (info.st_size == 0)
        ThrowCannotPlay(path, "soubor je prázdný");
}

bool CameFromSink(GstMessage* message)
{
    return GST_IS_ELEMENT(GST_MESSAGE_SRC(message))
        && GST_OBJECT_FLAG_IS_SET(GST_MESSAGE_SRC(message), GST_ELEMENT_FLAG_SINK);
}

// The Czech reason for a GStreamer error, with GStreamer's own text after it for whoever has to
// find out more.
std::string ReasonOf(GstMessage* message)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string reason = "chyba přehrávání";
    if (CameFromSink(message)) {
        reason = "zvukový výstup nelze otevřít";
    } else if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
            reason = "není to zvukový soubor (jeho druh nelze rozpoznat)";
            break;
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
            reason = "není to zvukový soubor, který lze přehrát (chybí dekodér)";
            break;
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_DEMUX:
        case GST_STREAM_ERROR_FORMAT:
            reason = "soubor je poškozený nebo to není zvukový soubor";
            break;
        default:
            break;
        }
    } else if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        reason = "není to zvukový soubor, který lze přehrát (chybí dekodér)";
    } else if (error->domain == GST_RESOURCE_ERROR) {
        reason = "soubor nelze přečíst";
    }
    std::string detail = error->message;
    if (!detail.empty() && detail.back() == '.')
        detail.pop_back();
    reason += " (GStreamer: " + detail + ")";
    g_error_free(error);
    g_free(debug);
    return reason;
}

// The audio output: TAVENOR_AUDIO_SINK when set (a GStreamer description, parsed by GStreamer,
// never by a shell), else the desktop's own.
GstElement* MakeAudioSink()
{
    const char* description = std::getenv("TAVENOR_AUDIO_SINK");
    if (!description || !*description)
        return gst_element_factory_make("autoaudiosink", nullptr);
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description, TRUE, &error);
    if (error) {
        const std::string text = error->message;
        g_error_free(error);
        if (sink)
            gst_object_unref(sink);
        throw sysutils::EMCIDeviceError("Zvukový výstup TAVENOR_AUDIO_SINK „" + std::string(description)
                                        + "“ nelze sestavit: " + text + ".");
    }
    return sink;
}

// Takes the pipeline's first error off the bus, if one is there already.
GstMessage* PopFirstError(GstBus* bus)
{
    return gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
}

} // namespace

// The device's calls and the teardown after the end each hold the lock. The streaming threads
// never take it: the device holds it while it brings the pipeline down, which waits for them.
struct GstSoundDevice::Shared {
    std::mutex mutex;
    GstElement* playbin = nullptr;
    // Set by Play, cleared by Stop and Close.
    bool playing = false;
    // The sound reached its end (or an error ended it) and the pipeline is down.
    bool ended = false;
    // Changes at every call that changes what plays, so that the end of an earlier playing,
    // reported late, does not bring down a later one. Read by the streaming threads unlocked.
    std::atomic<unsigned> generation{0};
};

namespace {

using Shared = GstSoundDevice::Shared;

// Lets go of the output after the end: NULL closes the sink, so no stream is left on the sound
// server. The pipeline keeps its file, and Play starts it again from the beginning.
void BringDownAfterEnd(Shared& shared)
{
    gst_element_set_state(shared.playbin, GST_STATE_NULL);
    shared.ended = true;
    ++shared.generation;
}

// The bus's owner, as its sync handler sees it.
struct BusWatch {
    std::weak_ptr<Shared> shared;
    GstElement* playbin;
};

// One end of a sound, as reported from a streaming thread.
struct EndReport {
    std::weak_ptr<Shared> shared;
    unsigned generation;
};

// Runs on a thread of GStreamer's pool, where the pipeline's state may be changed.
void OnEndReported(GstElement* playbin, gpointer data)
{
    const auto* report = static_cast<const EndReport*>(data);
    const std::shared_ptr<Shared> shared = report->shared.lock();
    if (!shared)
        return;
    const std::lock_guard lock(shared->mutex);
    if (shared->playbin == playbin && shared->playing && !shared->ended
        && shared->generation.load() == report->generation)
        BringDownAfterEnd(*shared);
}

// Runs on the thread that posts. Keeps on the bus only what the device reads (the end of the
// preroll, the end of the stream, errors), since no main loop empties it while a sound plays, and
// has the end of a sound handled on another thread, since a streaming thread may not change the
// state of its own pipeline. A message dropped here is this handler's to let go: each one holds
// its source element, and through the element the whole pipeline with its bus and threads, so
// one kept message kept every sound's pipeline alive for good.
GstBusSyncReply OnBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_ERROR: {
        const auto* watch = static_cast<const BusWatch*>(data);
        if (const std::shared_ptr<Shared> shared = watch->shared.lock())
            gst_element_call_async(
                watch->playbin, OnEndReported, new EndReport{shared, shared->generation.load()},
                [](gpointer report) { delete static_cast<EndReport*>(report); });
        return GST_BUS_PASS;
    }
    case GST_MESSAGE_ASYNC_DONE:
        return GST_BUS_PASS;
    default:
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
}

// Reads what happened since the last look without waiting: the end of the stream, or an error
// that ended it early. The lock is held.
void PollBus(Shared& shared)
{
    if (!shared.playbin)
        return;
    bool endSeen = false;
    GstBus* bus = gst_element_get_bus(shared.playbin);
    while (GstMessage* message = gst_bus_pop(bus)) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            endSeen = true;
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (endSeen && !shared.ended)
        BringDownAfterEnd(shared);
}

// The lock is held.
void CloseLocked(Shared& shared)
{
    shared.playing = false;
    shared.ended = false;
    ++shared.generation;
    if (!shared.playbin)
        return;
    // Going to NULL waits for the streaming threads, so the sound has ended when this returns.
    gst_element_set_state(shared.playbin, GST_STATE_NULL);
    gst_object_unref(shared.playbin);
    shared.playbin = nullptr;
}

} // namespace

GstSoundDevice::GstSoundDevice(std::string iconName)
    : shared_(std::make_shared<Shared>()), iconName_(std::move(iconName))
{
    EnsureGstreamer();
}

GstSoundDevice::~GstSoundDevice()
{
    Close();
}

void GstSoundDevice::Open(const std::string& path)
{
    Close();
    EnsureGstreamer();
    CheckReadableFile(path);

    GError* uriError = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &uriError);
    if (!uri) {
        const std::string text = uriError ? uriError->message : "";
        if (uriError)
            g_error_free(uriError);
        ThrowCannotOpen(path, "neplatná cesta (" + text + ")");
    }

    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        g_free(uri);
        ThrowCannotPlay(path, "chybí přehrávač GStreamer playbin (balík gstreamer1.0-plugins-base)");
    }
    gst_object_ref_sink(playbin);
    GstElement* sink = nullptr;
    try {
        sink = MakeAudioSink();
    } catch (...) {
        g_free(uri);
        gst_object_unref(playbin);
        throw;
    }
    g_object_set(playbin, "uri", uri, "flags", PlayAudioOnly, nullptr);
    if (sink)
        g_object_set(playbin, "audio-sink", sink, nullptr);
    // Even with video off, playbin tries every video sink it knows on a stream that is a picture,
    // and some of them (DirectFB's) crash the process without a display. With a video sink of
    // our own no other is ever tried.
    if (GstElement* noVideo = gst_element_factory_make("fakesink", nullptr))
        g_object_set(playbin, "video-sink", noVideo, nullptr);
    g_free(uri);
    // Every element playbin adds, also the sound server's sink that autoaudiosink picks inside
    // itself, is shown to DescribeStream before it starts.
    g_signal_connect_data(playbin, "element-setup", G_CALLBACK(DescribeStream), new std::string(iconName_),
                          [](gpointer iconName, GClosure*) { delete static_cast<std::string*>(iconName); },
                          GConnectFlags{});

    // From here on a failure frees the pipeline through CloseLocked.
    const std::lock_guard lock(shared_->mutex);
    shared_->playbin = playbin;
    path_ = path;

    GstBus* bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, OnBusMessage, new BusWatch{shared_, playbin},
                             [](gpointer watch) { delete static_cast<BusWatch*>(watch); });
    GstMessage* failure = nullptr;
    bool prerolled = false;
    const GstStateChangeReturn change = gst_element_set_state(playbin, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_FAILURE) {
        failure = PopFirstError(bus);
    } else if (change == GST_STATE_CHANGE_ASYNC) {
        // Errors come from the streaming threads; the first one is the cause, the others follow
        // from it.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, PrerollTimeout, static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
        if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            failure = message;
        else if (message) {
            prerolled = true;
            gst_message_unref(message);
        }
    } else {
        prerolled = true;
    }
    gst_object_unref(bus);

    if (!prerolled) {
        const std::string reason = failure ? ReasonOf(failure)
            : change == GST_STATE_CHANGE_FAILURE ? std::string("chyba přehrávání")
                                                 : std::string("soubor nebyl připraven k přehrání do 5 s");
        if (failure)
            gst_message_unref(failure);
        CloseLocked(*shared_);
        ThrowCannotPlay(path, reason);
    }

    // A file that GStreamer recognises but that holds no sound (a picture, say) prerolls fine.
    gint audioStreams = 0;
    g_object_get(playbin, "n-audio", &audioStreams, nullptr);
    if (audioStreams == 0) {
        CloseLocked(*shared_);
        ThrowCannotPlay(path, "soubor neobsahuje zvuk");
    }
}

void GstSoundDevice::Play()
{
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->playbin)
        return;
    PollBus(*shared_);
    // After the end the pipeline is down, and comes up again from the beginning of the file, as
    // the player rewinds by itself. Failures after a successful open are not raised; the sound
    // just does not go on.
    ++shared_->generation;
    shared_->ended = false;
    gst_element_set_state(shared_->playbin, GST_STATE_PLAYING);
    shared_->playing = true;
}

void GstSoundDevice::Stop()
{
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->playbin)
        return;
    PollBus(*shared_);
    ++shared_->generation;
    if (!shared_->ended)
        gst_element_set_state(shared_->playbin, GST_STATE_PAUSED);
    shared_->playing = false;
}

void GstSoundDevice::Close()
{
    const std::lock_guard lock(shared_->mutex);
    CloseLocked(*shared_);
    path_.clear();
}

bool GstSoundDevice::IsPlaying() const
{
    const std::lock_guard lock(shared_->mutex);
    PollBus(*shared_);
    return shared_->playbin && shared_->playing && !shared_->ended;
}

bool GstSoundDevice::HoldsOutput() const
{
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->playbin)
        return false;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(shared_->playbin, &current, &pending, 0);
    return current > GST_STATE_READY || pending > GST_STATE_READY;
}

} // namespace media
