#include "platform/win32ui/ToastNotices.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/os/DiagnosticLog.h"
#include "platform/win32ui/ToastXml.h"
#include "platform/win32ui/WideText.h"

namespace win32ui {

namespace {

constexpr wchar_t WindowClass[] = L"Tavenor.Toasts";
// wParam: the notice's id; lParam: the ToastChoice.
constexpr UINT ChosenMessage = WM_APP + 40;
// wParam: the notice's id.
constexpr UINT FailedMessage = WM_APP + 41;

// A reference to a runtime object, released when it goes.
template <typename Interface>
class Ref {
public:
    Ref() = default;
    ~Ref()
    {
        if (p_)
            p_->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Interface* get() const { return p_; }
    Interface* operator->() const { return p_; }
    Interface** put() { return &p_; }
    void** put_void() { return reinterpret_cast<void**>(&p_); }
    Interface* release() { return std::exchange(p_, nullptr); }

private:
    Interface* p_ = nullptr;
};

// A runtime string made from a wide one, deleted when it goes.
class RuntimeString {
public:
    RuntimeString(const WinRtCalls& calls, const std::wstring& text) : calls_(calls)
    {
        result_ = calls_.createString(text.c_str(), static_cast<UINT32>(text.size()), &string_);
    }
    ~RuntimeString()
    {
        if (string_)
            calls_.deleteString(string_);
    }
    RuntimeString(const RuntimeString&) = delete;
    RuntimeString& operator=(const RuntimeString&) = delete;
    HRESULT Result() const { return result_; }
    HSTRING get() const { return string_; }

private:
    const WinRtCalls& calls_;
    HSTRING string_ = nullptr;
    HRESULT result_ = E_FAIL;
};

std::string HexResult(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor" // released, never deleted through a base (ToastAbi.h)

// The handler of a toast's Activated or Failed event. The runtime calls it on a thread of its
// own, so it holds nothing of the notices but the window it posts to: a late call after the
// notices went finds no window, and the post fails harmlessly.
class ToastEventHandler final : public abi::IToastEventHandler {
public:
    enum class Event { Activated, Failed };
    ToastEventHandler(Event event, HWND window, os::DesktopNotices::NoticeId id, const WinRtCalls& calls)
        : event_(event), window_(window), id_(id), calls_(calls)
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Agile: the runtime may call it from any thread, with no proxy into the program's.
        const GUID& own = event_ == Event::Activated ? abi::IID_IToastActivatedHandler : abi::IID_IToastFailedHandler;
        if (IsEqualGUID(iid, own) || IsEqualGUID(iid, abi::IID_Unknown) || IsEqualGUID(iid, abi::IID_AgileObject)) {
            *object = static_cast<abi::IToastEventHandler*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Invoke(abi::IToastNotification*, IInspectable* args) override
    {
        const WPARAM id = static_cast<WPARAM>(id_);
        if (event_ == Event::Failed) {
            PostMessageW(window_, FailedMessage, id, 0);
            return S_OK;
        }
        PostMessageW(window_, ChosenMessage, id, static_cast<LPARAM>(ChoiceOf(args)));
        return S_OK;
    }

private:
    ToastChoice ChoiceOf(IInspectable* args) const
    {
        Ref<abi::IToastActivatedEventArgs> activated;
        if (!args || FAILED(args->QueryInterface(abi::IID_IToastActivatedEventArgs, activated.put_void())))
            return ToastChoice::None;
        HSTRING arguments = nullptr;
        if (FAILED(activated->get_Arguments(&arguments)))
            return ToastChoice::None;
        UINT32 length = 0;
        const wchar_t* text = calls_.stringBuffer(arguments, &length);
        const ToastChoice choice = ToastChoiceOf(std::wstring_view(text ? text : L"", text ? length : 0));
        calls_.deleteString(arguments);
        return choice;
    }

    std::atomic<ULONG> references_{1};
    Event event_;
    HWND window_;
    os::DesktopNotices::NoticeId id_;
    WinRtCalls calls_;
};

#pragma GCC diagnostic pop

} // namespace

ToastNotices::ToastNotices(os::DesktopNotices& fallback, std::optional<WinRtCalls> calls, std::wstring appUserModelId)
    : fallback_(fallback), calls_(calls), appUserModelId_(std::move(appUserModelId))
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = WindowClass;
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ToastNotices::~ToastNotices()
{
    for (auto& [id, toast] : toasts_)
        Forget(toast, true);
    toasts_.clear();
    for (const auto& [id, balloon] : fallbackIds_)
        fallback_.Withdraw(balloon);
    if (notifier_)
        notifier_->Release();
    if (factory_)
        factory_->Release();
    if (uninitialize_)
        calls_->uninitialize();
    DestroyWindow(window_);
}

LRESULT CALLBACK ToastNotices::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* notices = reinterpret_cast<ToastNotices*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (notices && message == ChosenMessage) {
        notices->Choose(static_cast<NoticeId>(wParam), static_cast<int>(lParam));
        return 0;
    }
    if (notices && message == FailedMessage) {
        notices->ToastFailed(static_cast<NoticeId>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ToastNotices::Fail(const char* what, HRESULT result)
{
    fallbackReason_ = std::string(what) + " = " + HexResult(result);
}

bool ToastNotices::StartRuntime()
{
    if (runtime_ != Runtime::NotStarted)
        return runtime_ == Runtime::Ready;
    runtime_ = Runtime::Unavailable;
    if (!calls_) {
        fallbackReason_ = "no Windows Runtime before Windows 10";
        return false;
    }
    // The program's thread is a single-threaded apartment already where COM was started for
    // accessibility; the runtime then says so, which is as good.
    const HRESULT started = calls_->initialize(RO_INIT_SINGLETHREADED);
    uninitialize_ = SUCCEEDED(started);
    if (FAILED(started) && started != RPC_E_CHANGED_MODE) {
        Fail("RoInitialize", started);
        return false;
    }
    const RuntimeString managerClass(*calls_, abi::ToastNotificationManagerClass);
    Ref<abi::IToastNotificationManagerStatics> manager;
    HRESULT result = calls_->getActivationFactory(managerClass.get(), abi::IID_IToastNotificationManagerStatics, manager.put_void());
    if (FAILED(result)) {
        Fail("RoGetActivationFactory(Windows.UI.Notifications.ToastNotificationManager)", result);
        return false;
    }
    const RuntimeString appId(*calls_, appUserModelId_);
    Ref<abi::IToastNotifier> notifier;
    result = manager->CreateToastNotifierWithId(appId.get(), notifier.put());
    if (FAILED(result)) {
        Fail("CreateToastNotifierWithId", result);
        return false;
    }
    const RuntimeString toastClass(*calls_, abi::ToastNotificationClass);
    Ref<abi::IToastNotificationFactory> factory;
    result = calls_->getActivationFactory(toastClass.get(), abi::IID_IToastNotificationFactory, factory.put_void());
    if (FAILED(result)) {
        Fail("RoGetActivationFactory(Windows.UI.Notifications.ToastNotification)", result);
        return false;
    }
    notifier_ = notifier.release();
    factory_ = factory.release();
    runtime_ = Runtime::Ready;
    return true;
}

os::DesktopNotices::NoticeId ToastNotices::Show(const os::UrgentNotice& notice, std::function<void()> onAction)
{
    const NoticeId id = ++lastId_;
    if (StartRuntime() && ShowToast(id, notice, onAction)) {
        os::Log("notice", "a toast");
        return id;
    }
    os::Log("notice", "the tray's balloon, no toast: " + fallbackReason_);
    fallbackIds_[id] = fallback_.Show(notice, std::move(onAction));
    return id;
}

bool ToastNotices::ShowToast(NoticeId id, const os::UrgentNotice& notice, std::function<void()>& onAction)
{
    // The user (Settings → Notifications) or a policy may have turned them off meanwhile.
    abi::NotificationSetting setting = abi::NotificationSetting::Enabled;
    HRESULT result = notifier_->get_Setting(&setting);
    if (FAILED(result)) {
        Fail("IToastNotifier::get_Setting", result);
        return false;
    }
    if (setting != abi::NotificationSetting::Enabled) {
        fallbackReason_ = "the program's notifications are off (NotificationSetting " +
                          std::to_string(static_cast<int>(setting)) + ")";
        return false;
    }
    const RuntimeString documentClass(*calls_, abi::XmlDocumentClass);
    Ref<IInspectable> document;
    result = calls_->activateInstance(documentClass.get(), document.put());
    if (FAILED(result)) {
        Fail("RoActivateInstance(Windows.Data.Xml.Dom.XmlDocument)", result);
        return false;
    }
    Ref<abi::IXmlDocumentIO> io;
    Ref<abi::IXmlDocument> content;
    if (FAILED(result = document->QueryInterface(abi::IID_IXmlDocumentIO, io.put_void())) ||
        FAILED(result = document->QueryInterface(abi::IID_IXmlDocument, content.put_void()))) {
        Fail("XmlDocument::QueryInterface", result);
        return false;
    }
    const RuntimeString xml(*calls_, Widen(ToastXml(notice)));
    if (FAILED(result = io->LoadXml(xml.get()))) {
        Fail("IXmlDocumentIO::LoadXml", result);
        return false;
    }
    Toast shown;
    if (FAILED(result = factory_->CreateToastNotification(content.get(), &shown.toast))) {
        Fail("IToastNotificationFactory::CreateToastNotification", result);
        return false;
    }
    EventRegistrationToken token{};
    auto* activated = new ToastEventHandler(ToastEventHandler::Event::Activated, window_, id, *calls_);
    result = shown.toast->add_Activated(activated, &token);
    activated->Release();
    if (SUCCEEDED(result)) {
        shown.activated = token;
        auto* failed = new ToastEventHandler(ToastEventHandler::Event::Failed, window_, id, *calls_);
        result = shown.toast->add_Failed(failed, &token);
        failed->Release();
        if (SUCCEEDED(result))
            shown.failed = token;
    }
    if (SUCCEEDED(result))
        result = notifier_->Show(shown.toast);
    if (FAILED(result)) {
        Fail("IToastNotifier::Show", result);
        Forget(shown, false);
        return false;
    }
    fallbackReason_.clear();
    shown.notice = notice;
    shown.onAction = std::move(onAction);
    toasts_.emplace(id, std::move(shown));
    return true;
}

void ToastNotices::Forget(Toast& toast, bool hide)
{
    if (!toast.toast)
        return;
    if (hide)
        notifier_->Hide(toast.toast);
    if (toast.activated)
        toast.toast->remove_Activated(*toast.activated);
    if (toast.failed)
        toast.toast->remove_Failed(*toast.failed);
    toast.toast->Release();
    toast.toast = nullptr;
}

void ToastNotices::Withdraw(NoticeId id)
{
    if (const auto toast = toasts_.find(id); toast != toasts_.end()) {
        Forget(toast->second, true);
        toasts_.erase(toast);
        return;
    }
    if (const auto balloon = fallbackIds_.find(id); balloon != fallbackIds_.end()) {
        fallback_.Withdraw(balloon->second);
        fallbackIds_.erase(balloon);
    }
}

bool ToastNotices::Reachable() const
{
    return (calls_ && runtime_ != Runtime::Unavailable) || fallback_.Reachable();
}

void ToastNotices::Choose(NoticeId id, int choice)
{
    const auto found = toasts_.find(id);
    if (found == toasts_.end())
        return;
    // The action may withdraw the notice (the dialog closes): it runs from a copy.
    std::function<void()> action;
    switch (static_cast<ToastChoice>(choice)) {
    case ToastChoice::Action: action = found->second.onAction; break;
    case ToastChoice::SecondAction: action = found->second.notice.onSecondAction; break;
    case ToastChoice::ThirdAction: action = found->second.notice.onThirdAction; break;
    case ToastChoice::None: break;
    }
    if (action)
        action();
}

void ToastNotices::ToastFailed(NoticeId id)
{
    const auto found = toasts_.find(id);
    if (found == toasts_.end())
        return;
    // The toast could not be shown after all (the shell refused it): the same notice as a
    // balloon, under the same id.
    Toast toast = std::move(found->second);
    toasts_.erase(found);
    Forget(toast, false);
    fallbackReason_ = "the toast failed to show";
    os::Log("notice", "the tray's balloon, no toast: " + fallbackReason_);
    fallbackIds_[id] = fallback_.Show(toast.notice, std::move(toast.onAction));
}

} // namespace win32ui
