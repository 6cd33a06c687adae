#include "platform/mci/MciSoundDevice.h"

#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "platform/media/SoundFileError.h"

namespace media {

namespace {

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    return wide;
}

std::string Utf8(const wchar_t* wide)
{
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return std::string();
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.pop_back(); // the NUL
    return utf8;
}

// MCI's own messages are in the system's language and say little about a file; the file itself
// is checked first so that the usual mistakes get a plain Czech reason, as on Linux.
void CheckReadableFile(const std::string& path)
{
    if (path.empty())
        ThrowCannotOpen(path, "není zadán název souboru");
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        ThrowCannotOpen(path, "je to složka, ne soubor");
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        switch (const DWORD error = ::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            ThrowCannotOpen(path, "soubor neexistuje");
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            ThrowCannotOpen(path, "přístup odepřen");
        default:
            ThrowCannotOpen(path, "chyba systému (" + std::to_string(error) + ")");
        }
    }
    const DWORD type = ::GetFileType(file);
    LARGE_INTEGER size{};
    const bool sized = ::GetFileSizeEx(file, &size) != 0;
    ::CloseHandle(file);
    if (type != FILE_TYPE_DISK)
        ThrowCannotOpen(path, "není to obyčejný soubor");
    if (sized && size.QuadPart == 0)
        ThrowCannotPlay(path, "soubor je prázdný");
}

// The Czech reason for an MCI error, with MCI's own text after it for whoever has to look closer.
std::string ReasonOf(MCIERROR error)
{
    std::string reason;
    switch (error) {
    case MCIERR_EXTENSION_NOT_FOUND:
    case MCIERR_INVALID_DEVICE_NAME:
    case MCIERR_CANNOT_LOAD_DRIVER:
    case MCIERR_UNRECOGNIZED_KEYWORD:
        reason = "není to zvukový soubor (jeho druh nelze rozpoznat)";
        break;
    case MCIERR_INVALID_FILE:
    case MCIERR_UNSUPPORTED_FUNCTION:
    case MCIERR_FILE_READ:
        reason = "soubor je poškozený nebo to není zvukový soubor";
        break;
    case MCIERR_WAVE_OUTPUTSINUSE:
    case MCIERR_WAVE_OUTPUTSUNSUITABLE:
    case MCIERR_WAVE_SETOUTPUTINUSE:
    case MCIERR_WAVE_SETOUTPUTUNSUITABLE:
    case MCIERR_SEQ_PORT_INUSE:
    case MCIERR_SEQ_PORT_NONEXISTENT:
    case MCIERR_SEQ_NOMIDIPRESENT:
        reason = "zvukový výstup nelze otevřít";
        break;
    default:
        reason = "chyba přehrávání";
        break;
    }
    wchar_t text[256] = L"";
    if (::mciGetErrorStringW(error, text, static_cast<UINT>(std::size(text))) && text[0] != L'\0')
        reason += " (MCI: " + Utf8(text) + ")";
    return reason;
}

// MCI's file devices open their file by its name in the ANSI code page (wine's do, through
// mmio), so a name with letters outside it ("ř" on a system with a Western code page) is not
// found. Such a path is handed over by its short name, which is ASCII where the file system
// keeps short names.
std::wstring PathForMci(const std::wstring& path)
{
    BOOL lost = FALSE;
    const int size = static_cast<int>(path.size());
    if (::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), size, nullptr, 0, nullptr, &lost) > 0 && !lost)
        return path;
    std::wstring shortPath(MAX_PATH, L'\0');
    DWORD length = ::GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length > shortPath.size()) {
        shortPath.resize(length);
        length = ::GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    }
    if (length == 0 || length > shortPath.size())
        return path;
    shortPath.resize(length);
    return shortPath;
}

MCIERROR Send(const std::wstring& command, std::wstring* answer = nullptr)
{
    wchar_t buffer[128] = L"";
    const MCIERROR error = ::mciSendStringW(command.c_str(), buffer, static_cast<UINT>(std::size(buffer)), nullptr);
    if (answer != nullptr)
        *answer = buffer;
    return error;
}

std::wstring NextAlias()
{
    static std::atomic<unsigned> counter{0};
    return L"tavenor" + std::to_wstring(++counter);
}

LRESULT CALLBACK ReportWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_MCINOTIFY) {
        if (auto* device = reinterpret_cast<MciSoundDevice*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            device->OnPlayReport(static_cast<unsigned>(wParam), static_cast<long>(lParam));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeReportWindow(MciSoundDevice* device)
{
    static const wchar_t* const className = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ReportWindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TavenorSoundReports";
        ::RegisterClassW(&windowClass);
        return windowClass.lpszClassName;
    }();
    const HWND window = ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (window != nullptr)
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(device));
    return window;
}

} // namespace

MciSoundDevice::MciSoundDevice() : alias_(NextAlias()) {}

MciSoundDevice::~MciSoundDevice()
{
    Close();
    if (window_ != nullptr)
        ::DestroyWindow(static_cast<HWND>(window_));
}

void MciSoundDevice::OpenDevice(const std::wstring& quotedPath)
{
    MCIERROR error = Send(L"open " + quotedPath + L" alias " + alias_);
    if (error == MCIERR_EXTENSION_NOT_FOUND || error == MCIERR_INVALID_DEVICE_NAME)
        // No device for the extension (".mp3" on an older system, or none at all): the
        // DirectShow device plays most kinds.
        error = Send(L"open " + quotedPath + L" type mpegvideo alias " + alias_);
    if (error != 0)
        ThrowCannotPlay(path_, ReasonOf(error));
    deviceOpen_ = true;
}

void MciSoundDevice::CloseDevice()
{
    if (deviceOpen_)
        Send(L"close " + alias_);
    deviceOpen_ = false;
}

void MciSoundDevice::Open(const std::string& path)
{
    Close();
    CheckReadableFile(path);
    if (window_ == nullptr)
        window_ = MakeReportWindow(this);
    path_ = path;
    // A Windows file name holds no quote, so quoting the path keeps it one argument.
    quotedPath_ = L"\"" + PathForMci(Wide(path)) + L"\"";
    OpenDevice(quotedPath_);
    open_ = true;
    // The length is read once, so that a file the device opens but cannot decode fails here.
    std::wstring length;
    if (Send(L"status " + alias_ + L" length", &length) != 0 || length.empty() || length == L"0") {
        Close();
        ThrowCannotPlay(path, "soubor je poškozený nebo to není zvukový soubor");
    }
}

void MciSoundDevice::Play()
{
    if (!open_)
        return;
    // A failure after a successful open is not raised: the sound just does not play.
    if (!deviceOpen_) {
        try {
            OpenDevice(quotedPath_);
        } catch (const std::exception&) {
            return;
        }
    }
    // With "notify", MCI reports the end of this playing to the window; without a window the
    // device stays open until Close, as it did before.
    const std::wstring notify = window_ != nullptr ? L" notify" : L"";
    wchar_t answer[16] = L"";
    ::mciSendStringW((L"play " + alias_ + L" from 0" + notify).c_str(), answer, static_cast<UINT>(std::size(answer)),
                     static_cast<HWND>(window_));
}

void MciSoundDevice::Stop()
{
    if (deviceOpen_)
        Send(L"stop " + alias_);
}

void MciSoundDevice::Close()
{
    CloseDevice();
    open_ = false;
}

bool MciSoundDevice::IsPlaying() const
{
    if (!deviceOpen_)
        return false;
    std::wstring mode;
    return Send(L"status " + alias_ + L" mode", &mode) == 0 && mode == L"playing";
}

void MciSoundDevice::OnPlayReport(unsigned flags, long deviceId)
{
    // Only the end of the current playing closes: a stop or a newer "play" reports the older one
    // as aborted or superseded, and a device opened again has another identifier (wine's
    // DirectShow device, which plays MP3, reports none).
    if (flags != MCI_NOTIFY_SUCCESSFUL || !deviceOpen_)
        return;
    if (deviceId != 0 && deviceId != static_cast<long>(::mciGetDeviceIDW(alias_.c_str())))
        return;
    CloseDevice();
}

std::unique_ptr<SoundDevice> MciSoundSystem::CreateDevice()
{
    return std::make_unique<MciSoundDevice>();
}

} // namespace media
