// The warning's toast on Windows 10 and 11: its XML, the runtime's calls that show and withdraw
// it (through a fake runtime put in place of combase.dll's calls), its buttons mapped to the
// notice's three actions, the balloon where no toast can be made, and the program's id
// registered for the shell.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win32ui/AppUserModelId.h"
#include "platform/win32ui/ToastNotices.h"
#include "platform/win32ui/ToastXml.h"
#include "platform/win32ui/WideText.h"

#include <shobjidl.h>

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor" // COM objects, released, never deleted through a base

namespace win32ui {
namespace {

os::UrgentNotice Warning(const std::string& body)
{
    return {"Tavenor", body, "Zobrazit", "Odložit o 5 minut", [] {}, "Zrušit alarm", [] {}};
}

TEST(ToastXmlTest, SaysTheNoticeWithAButtonForEachAction)
{
    const std::string buttons = "<actions>"
                                "<action content=\"Zobrazit\" arguments=\"first\" activationType=\"foreground\"/>"
                                "<action content=\"Odložit o 5 minut\" arguments=\"second\" activationType=\"foreground\"/>"
                                "<action content=\"Zrušit alarm\" arguments=\"third\" activationType=\"foreground\"/>"
                                "</actions>";
    const std::string sound = "<audio src=\"ms-winsoundevent:Notification.Default\"/>";
    const auto asking = [&](const std::string& body) {
        return "<toast scenario=\"alarm\" launch=\"first\"><visual><binding template=\"ToastGeneric\"><text>Tavenor</text><text>" +
               body + "</text></binding></visual>" + buttons + sound + "</toast>";
    };
    struct Row {
        const char* name;
        os::UrgentNotice notice;
        std::string xml;
    };
    const Row rows[] = {
        {"a minutka's warning", Warning("Upozornění: za 0:00:10 vyprší čas alarmu"),
         asking("Upozornění: za 0:00:10 vyprší čas alarmu")},
        {"a budík's warning of a power off", Warning("Upozornění: za 0:05:00 bude vypnut počítač"),
         asking("Upozornění: za 0:05:00 bude vypnut počítač")},
        {"XML's five characters are escaped, controls left out", Warning("Řekni \"<ahoj>\" & 'čau'\x01\x1b!\tkonec"),
         asking("Řekni &quot;&lt;ahoj&gt;&quot; &amp; &apos;čau&apos;!\tkonec")},
        {"a notice that only tells has no buttons and goes as notices do", {"Tavenor", "Budík nepřišel", ""},
         "<toast><visual><binding template=\"ToastGeneric\"><text>Tavenor</text><text>Budík nepřišel</text></binding>"
         "</visual>" + sound + "</toast>"},
        {"without a second and a third action, one button", {"Tavenor", "Upozornění", "Zobrazit"},
         "<toast scenario=\"alarm\" launch=\"first\"><visual><binding template=\"ToastGeneric\"><text>Tavenor</text>"
         "<text>Upozornění</text></binding></visual><actions><action content=\"Zobrazit\" arguments=\"first\" "
         "activationType=\"foreground\"/></actions>" + sound + "</toast>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ToastXml(row.notice), row.xml) << row.name;
}

TEST(ToastXmlTest, ReadsTheChoiceBackFromTheArguments)
{
    struct Row {
        const wchar_t* arguments;
        ToastChoice choice;
    };
    const Row rows[] = {
        {L"first", ToastChoice::Action},       {L"second", ToastChoice::SecondAction}, {L"third", ToastChoice::ThirdAction},
        {L"", ToastChoice::None},              {L"First", ToastChoice::None},          {L"firstx", ToastChoice::None},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ToastChoiceOf(row.arguments), row.choice) << Narrow(row.arguments);
}

// A fake runtime: every object it makes is counted until released, every call written down.
struct FakeRuntime {
    std::vector<std::string> calls;
    int liveObjects = 0;
    int liveStrings = 0;
    HRESULT managerFactory = S_OK;
    HRESULT showResult = S_OK;
    abi::NotificationSetting setting = abi::NotificationSetting::Enabled;
    std::string loadedXml;
    abi::IToastEventHandler* activated = nullptr;
    abi::IToastEventHandler* failed = nullptr;
};
FakeRuntime* runtime = nullptr;

std::string Text(HSTRING string)
{
    return string ? Narrow(*reinterpret_cast<std::wstring*>(string)) : std::string();
}

template <typename Interface>
class FakeObject : public Interface {
public:
    explicit FakeObject(std::initializer_list<GUID> iids) : iids_(iids) { ++runtime->liveObjects; }
    virtual ~FakeObject() { --runtime->liveObjects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        for (const GUID& own : iids_)
            if (IsEqualGUID(iid, own)) {
                *object = this;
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
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }

private:
    std::vector<GUID> iids_;
    ULONG references_ = 1;
};

// The document answers for IXmlDocument too: that interface declares nothing of its own, so the
// document's table serves it.
class FakeDocument : public FakeObject<abi::IXmlDocumentIO> {
public:
    FakeDocument() : FakeObject({abi::IID_IXmlDocumentIO, abi::IID_IXmlDocument}) {}
    HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) override
    {
        runtime->calls.push_back("LoadXml");
        xml_ = Text(xml);
        return S_OK;
    }
    std::string xml_;
};

class FakeToast : public FakeObject<abi::IToastNotification> {
public:
    FakeToast() : FakeObject({abi::IID_IToastNotification}) {}
    HRESULT STDMETHODCALLTYPE get_Content(abi::IXmlDocument**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_Dismissed(IUnknown*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_Activated(abi::IToastEventHandler* handler, EventRegistrationToken* token) override
    {
        return Add("add_Activated", abi::IID_IToastActivatedHandler, handler, runtime->activated, token, 1);
    }
    HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) override
    {
        return Remove("remove_Activated", runtime->activated, token, 1);
    }
    HRESULT STDMETHODCALLTYPE add_Failed(abi::IToastEventHandler* handler, EventRegistrationToken* token) override
    {
        return Add("add_Failed", abi::IID_IToastFailedHandler, handler, runtime->failed, token, 2);
    }
    HRESULT STDMETHODCALLTYPE remove_Failed(EventRegistrationToken token) override
    {
        return Remove("remove_Failed", runtime->failed, token, 2);
    }

private:
    static HRESULT Add(const char* call, const GUID& iid, abi::IToastEventHandler* handler, abi::IToastEventHandler*& kept,
                       EventRegistrationToken* token, INT64 value)
    {
        runtime->calls.push_back(call);
        // As the runtime does: the handler is asked for the delegate's own interface.
        void* asked = nullptr;
        if (FAILED(handler->QueryInterface(iid, &asked)))
            return E_NOINTERFACE;
        kept = static_cast<abi::IToastEventHandler*>(asked);
        token->value = value;
        return S_OK;
    }
    static HRESULT Remove(const char* call, abi::IToastEventHandler*& kept, EventRegistrationToken token, INT64 value)
    {
        runtime->calls.push_back(call);
        if (token.value != value || !kept)
            return E_INVALIDARG;
        kept->Release();
        kept = nullptr;
        return S_OK;
    }
};

class FakeFactory : public FakeObject<abi::IToastNotificationFactory> {
public:
    FakeFactory() : FakeObject({abi::IID_IToastNotificationFactory}) {}
    HRESULT STDMETHODCALLTYPE CreateToastNotification(abi::IXmlDocument* content, abi::IToastNotification** toast) override
    {
        runtime->calls.push_back("CreateToastNotification");
        runtime->loadedXml = reinterpret_cast<FakeDocument*>(content)->xml_;
        *toast = new FakeToast;
        return S_OK;
    }
};

class FakeNotifier : public FakeObject<abi::IToastNotifier> {
public:
    FakeNotifier() : FakeObject({abi::IID_IToastNotifier}) {}
    HRESULT STDMETHODCALLTYPE Show(abi::IToastNotification*) override
    {
        runtime->calls.push_back("Show");
        return runtime->showResult;
    }
    HRESULT STDMETHODCALLTYPE Hide(abi::IToastNotification*) override
    {
        runtime->calls.push_back("Hide");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Setting(abi::NotificationSetting* setting) override
    {
        runtime->calls.push_back("get_Setting");
        *setting = runtime->setting;
        return S_OK;
    }
};

class FakeManager : public FakeObject<abi::IToastNotificationManagerStatics> {
public:
    FakeManager() : FakeObject({abi::IID_IToastNotificationManagerStatics}) {}
    HRESULT STDMETHODCALLTYPE CreateToastNotifier(abi::IToastNotifier**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING id, abi::IToastNotifier** notifier) override
    {
        runtime->calls.push_back("CreateToastNotifierWithId(" + Text(id) + ")");
        *notifier = new FakeNotifier;
        return S_OK;
    }
};

class FakeActivatedArgs : public FakeObject<abi::IToastActivatedEventArgs> {
public:
    explicit FakeActivatedArgs(std::wstring arguments)
        : FakeObject({abi::IID_IToastActivatedEventArgs}), arguments_(std::move(arguments))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* arguments) override
    {
        ++runtime->liveStrings;
        *arguments = reinterpret_cast<HSTRING>(new std::wstring(arguments_));
        return S_OK;
    }

private:
    std::wstring arguments_;
};

WinRtCalls FakeCalls()
{
    WinRtCalls calls{};
    calls.initialize = [](RO_INIT_TYPE) -> HRESULT {
        runtime->calls.push_back("RoInitialize");
        return S_FALSE;
    };
    calls.uninitialize = [] { runtime->calls.push_back("RoUninitialize"); };
    calls.getActivationFactory = [](HSTRING classId, REFIID iid, void** factory) -> HRESULT {
        const std::string name = Text(classId);
        runtime->calls.push_back("RoGetActivationFactory(" + name + ")");
        IInspectable* made = nullptr;
        if (name == "Windows.UI.Notifications.ToastNotificationManager" && SUCCEEDED(runtime->managerFactory))
            made = new FakeManager;
        else if (name == "Windows.UI.Notifications.ToastNotification")
            made = new FakeFactory;
        else
            return SUCCEEDED(runtime->managerFactory) ? REGDB_E_CLASSNOTREG : runtime->managerFactory;
        const HRESULT result = made->QueryInterface(iid, factory);
        made->Release();
        return result;
    };
    calls.activateInstance = [](HSTRING classId, IInspectable** instance) -> HRESULT {
        runtime->calls.push_back("RoActivateInstance(" + Text(classId) + ")");
        *instance = new FakeDocument;
        return S_OK;
    };
    calls.createString = [](LPCWSTR text, UINT32 length, HSTRING* string) -> HRESULT {
        ++runtime->liveStrings;
        *string = reinterpret_cast<HSTRING>(new std::wstring(text, length));
        return S_OK;
    };
    calls.deleteString = [](HSTRING string) -> HRESULT {
        --runtime->liveStrings;
        delete reinterpret_cast<std::wstring*>(string);
        return S_OK;
    };
    calls.stringBuffer = [](HSTRING string, UINT32* length) -> PCWSTR {
        const auto* text = reinterpret_cast<std::wstring*>(string);
        *length = static_cast<UINT32>(text->size());
        return text->c_str();
    };
    return calls;
}

// The notices a toast could not be made for, as the tray's balloons would take them.
class RecordingFallback : public os::DesktopNotices {
public:
    NoticeId Show(const os::UrgentNotice& notice, std::function<void()> onAction) override
    {
        shown.push_back(notice.body);
        action = std::move(onAction);
        return ++lastId;
    }
    void Withdraw(NoticeId id) override { withdrawn.push_back(id); }
    bool Reachable() const override { return reachable; }

    std::vector<std::string> shown;
    std::vector<NoticeId> withdrawn;
    std::function<void()> action;
    NoticeId lastId = 40;
    bool reachable = true;
};

void RunPostedMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class ToastNoticesTest : public ::testing::Test {
protected:
    void SetUp() override { runtime = &fake; }
    void TearDown() override { runtime = nullptr; }

    FakeRuntime fake;
    RecordingFallback fallback;
};

TEST_F(ToastNoticesTest, ShowsTheNoticesToastUnderTheProgramsIdAndTakesItBack)
{
    const os::UrgentNotice notice = Warning("Upozornění: za 0:00:10 vyprší čas alarmu");
    {
        ToastNotices notices(fallback, FakeCalls(), L"cz.orvelin.Tavenor");
        EXPECT_TRUE(fake.calls.empty()) << "the runtime starts with the first notice, not before";
        const os::DesktopNotices::NoticeId id = notices.Show(notice, [] {});
        EXPECT_NE(id, 0u);
        const std::vector<std::string> shown = {
            "RoInitialize",
            "RoGetActivationFactory(Windows.UI.Notifications.ToastNotificationManager)",
            "CreateToastNotifierWithId(cz.orvelin.Tavenor)",
            "RoGetActivationFactory(Windows.UI.Notifications.ToastNotification)",
            "get_Setting",
            "RoActivateInstance(Windows.Data.Xml.Dom.XmlDocument)",
            "LoadXml",
            "CreateToastNotification",
            "add_Activated",
            "add_Failed",
            "Show",
        };
        EXPECT_EQ(fake.calls, shown);
        EXPECT_EQ(fake.loadedXml, ToastXml(notice)) << "the toast is made of the document loaded with its XML";
        EXPECT_TRUE(notices.FallbackReason().empty());
        EXPECT_TRUE(fallback.shown.empty()) << "no balloon beside the toast";

        fake.calls.clear();
        notices.Withdraw(id);
        EXPECT_EQ(fake.calls, (std::vector<std::string>{"Hide", "remove_Activated", "remove_Failed"}));
        fake.calls.clear();
        notices.Withdraw(id);
        EXPECT_TRUE(fake.calls.empty()) << "a notice withdrawn already is ignored";

        notices.Show(notice, [] {});
        fake.calls.clear();
    }
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"Hide", "remove_Activated", "remove_Failed", "RoUninitialize"}))
        << "a toast still up when the program ends is taken back";
    EXPECT_EQ(fake.liveObjects, 0) << "every runtime object is released";
    EXPECT_EQ(fake.liveStrings, 0) << "every runtime string is deleted";
}

TEST_F(ToastNoticesTest, EachButtonRunsItsActionFromTheLoop)
{
    struct Row {
        const wchar_t* arguments;
        const char* ran;
    };
    const Row rows[] = {
        {L"first", "Zobrazit"},
        {L"second", "Odložit o 5 minut"},
        {L"third", "Zrušit alarm"},
        {L"something else", ""},
    };
    ToastNotices notices(fallback, FakeCalls(), L"cz.orvelin.Tavenor");
    for (const Row& row : rows) {
        std::string ran;
        os::UrgentNotice notice = Warning("Upozornění");
        notice.onSecondAction = [&] { ran += "Odložit o 5 minut"; };
        notice.onThirdAction = [&] { ran += "Zrušit alarm"; };
        const os::DesktopNotices::NoticeId id = notices.Show(notice, [&] { ran += "Zobrazit"; });
        ASSERT_NE(fake.activated, nullptr);
        auto* args = new FakeActivatedArgs(row.arguments);
        // The runtime calls from a thread of its own: nothing may run there.
        fake.activated->Invoke(nullptr, args);
        args->Release();
        EXPECT_EQ(ran, "") << Narrow(row.arguments) << ": the choice waits for the loop";
        RunPostedMessages();
        EXPECT_EQ(ran, row.ran) << Narrow(row.arguments);

        // A choice that arrives after the notice was withdrawn is dropped.
        abi::IToastEventHandler* late = fake.activated;
        late->AddRef();
        notices.Withdraw(id);
        ran.clear();
        args = new FakeActivatedArgs(row.arguments);
        late->Invoke(nullptr, args);
        args->Release();
        late->Release();
        RunPostedMessages();
        EXPECT_EQ(ran, "") << Narrow(row.arguments) << ": withdrawn";
    }
    EXPECT_EQ(fake.liveStrings, 0);
}

TEST_F(ToastNoticesTest, WhereNoToastCanBeMadeTheBalloonComes)
{
    struct Row {
        const char* name;
        bool runtime;
        HRESULT managerFactory;
        abi::NotificationSetting setting;
        HRESULT showResult;
        const char* reason;
        bool laterToastsTried; // so notices are still offered without the tray's balloon
    };
    const Row rows[] = {
        {"no runtime (Windows 7 and 8)", false, S_OK, abi::NotificationSetting::Enabled, S_OK,
         "no Windows Runtime before Windows 10", false},
        {"no toasts in the runtime (wine)", true, REGDB_E_CLASSNOTREG, abi::NotificationSetting::Enabled, S_OK,
         "RoGetActivationFactory(Windows.UI.Notifications.ToastNotificationManager) = 0x80040154", false},
        {"the user turned the program's notices off", true, S_OK, abi::NotificationSetting::DisabledForUser, S_OK,
         "the program's notifications are off (NotificationSetting 2)", true},
        {"the shell refuses the toast", true, S_OK, abi::NotificationSetting::Enabled, E_ACCESSDENIED,
         "IToastNotifier::Show = 0x80070005", true},
    };
    for (const Row& row : rows) {
        fake = {};
        fake.managerFactory = row.managerFactory;
        fake.setting = row.setting;
        fake.showResult = row.showResult;
        RecordingFallback balloons;
        {
            ToastNotices notices(balloons, row.runtime ? std::optional(FakeCalls()) : std::nullopt, L"cz.orvelin.Tavenor");
            bool chosen = false;
            const os::DesktopNotices::NoticeId id = notices.Show(Warning("Upozornění: za 0:00:10"), [&] { chosen = true; });
            EXPECT_EQ(balloons.shown, std::vector<std::string>{"Upozornění: za 0:00:10"}) << row.name;
            EXPECT_EQ(notices.FallbackReason(), row.reason) << row.name;
            EXPECT_TRUE(notices.Reachable()) << row.name << ": the balloon is there";
            balloons.reachable = false;
            EXPECT_EQ(notices.Reachable(), row.laterToastsTried) << row.name << ": without the tray";
            ASSERT_TRUE(balloons.action) << row.name;
            balloons.action();
            EXPECT_TRUE(chosen) << row.name << ": the balloon's click is the notice's action";
            notices.Withdraw(id);
            EXPECT_EQ(balloons.withdrawn, std::vector<os::DesktopNotices::NoticeId>{41}) << row.name;
        }
        EXPECT_EQ(fake.liveObjects, 0) << row.name;
        EXPECT_EQ(fake.liveStrings, 0) << row.name;
    }
}

TEST_F(ToastNoticesTest, AToastThatFailsToShowBecomesTheBalloon)
{
    ToastNotices notices(fallback, FakeCalls(), L"cz.orvelin.Tavenor");
    bool chosen = false;
    const os::DesktopNotices::NoticeId id = notices.Show(Warning("Upozornění"), [&] { chosen = true; });
    ASSERT_NE(fake.failed, nullptr);
    fake.failed->Invoke(nullptr, nullptr);
    RunPostedMessages();
    EXPECT_EQ(fallback.shown, std::vector<std::string>{"Upozornění"}) << "the balloon takes the failed toast's place";
    EXPECT_EQ(fake.failed, nullptr) << "the failed toast is let go";
    ASSERT_TRUE(fallback.action);
    fallback.action();
    EXPECT_TRUE(chosen);
    notices.Withdraw(id);
    EXPECT_EQ(fallback.withdrawn, std::vector<os::DesktopNotices::NoticeId>{41});
}

// The system's own runtime, whatever version Windows says it is (a new wine prefix says Windows
// 7): wine's has no toasts, so the notice goes to the balloon, with the runtime's reason.
TEST(SystemToastTest, WhereTheRuntimeCannotMakeAToastTheBalloonComes)
{
    const std::optional<WinRtCalls> calls = CombaseWinRtCalls();
    ASSERT_TRUE(calls) << "combase.dll has the runtime's calls";
    RecordingFallback balloons;
    ToastNotices notices(balloons, calls, ProgramAppUserModelId);
    const os::DesktopNotices::NoticeId id = notices.Show(Warning("Upozornění: za 0:00:10 vyprší čas alarmu"), [] {});
    std::printf("the toast: %s\n", notices.FallbackReason().empty() ? "shown" : ("not made, " + notices.FallbackReason()).c_str());
    if (notices.FallbackReason().empty()) {
        // A Windows that shows toasts: this one stood for a moment.
        EXPECT_TRUE(balloons.shown.empty());
    } else {
        EXPECT_EQ(balloons.shown, std::vector<std::string>{"Upozornění: za 0:00:10 vyprší čas alarmu"})
            << "the balloon says what the toast would have";
    }
    notices.Withdraw(id);
}

TEST(AppUserModelIdTest, TheShellFindsTheProgramsNameAndPicture)
{
    const std::wstring id = L"cz.orvelin.Tavenor.Test";
    const std::wstring picture = Widen(TAVENOR_SOURCE_DIR "/data/icons/48x48/cz.orvelin.Tavenor.png");
    const auto value = [&](const wchar_t* name) {
        wchar_t text[512] = {};
        DWORD size = sizeof text;
        if (RegGetValueW(HKEY_CURRENT_USER, AppUserModelIdKey(id).c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
            return std::wstring(L"(none)");
        return std::wstring(text);
    };
    ASSERT_TRUE(UseAppUserModelId(id, L"Tavenor", picture));
    EXPECT_EQ(value(L"DisplayName"), L"Tavenor");
    EXPECT_EQ(value(L"IconUri"), picture);
    PWSTR own = nullptr;
    const HRESULT asked = GetCurrentProcessExplicitAppUserModelID(&own);
    if (asked == E_NOTIMPL) {
        // wine keeps no process's id to give back.
        std::printf("the process's own id cannot be read back here (E_NOTIMPL)\n");
    } else {
        ASSERT_EQ(asked, S_OK);
        EXPECT_EQ(std::wstring(own), id) << "the process speaks of the same id";
        CoTaskMemFree(own);
    }

    // A portable folder that moved, without its picture: the name is kept, the picture dropped.
    ASSERT_TRUE(UseAppUserModelId(id, L"Tavenor", L"C:\\nikde\\tavenor.png"));
    EXPECT_EQ(value(L"DisplayName"), L"Tavenor");
    EXPECT_EQ(value(L"IconUri"), L"(none)");
    RegDeleteTreeW(HKEY_CURRENT_USER, AppUserModelIdKey(id).c_str());
}

} // namespace
} // namespace win32ui
