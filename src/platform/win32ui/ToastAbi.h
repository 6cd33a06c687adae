#pragma once

// The few Windows Runtime interfaces a toast needs, declared by hand over roapi.h and winstring.h:
// MinGW-w64 has no windows.ui.notifications.h nor windows.data.xml.dom.h. The layouts and
// interface ids are those of the Windows SDK's headers (the ABI namespace); every method in a
// table is declared up to the last one used, in the SDK's order, since a slot is found by place.

#include "platform/win32ui/WinApi.h"

#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>

// COM's interfaces are released through Release, never deleted through a base: they have no
// virtual destructor, and neither have the ones declared here nor the classes implementing them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace win32ui::abi {

// Windows.Data.Xml.Dom.IXmlDocument: only handed from the document to the toast's factory, so
// none of its methods is declared.
struct IXmlDocument : IInspectable {};

// Windows.Data.Xml.Dom.IXmlDocumentIO
struct IXmlDocumentIO : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};

struct IToastNotification;

// Windows.Foundation.TypedEventHandler<ToastNotification, Object>, the type of Activated, and
// TypedEventHandler<ToastNotification, ToastFailedEventArgs>, the type of Failed: delegates, so
// IUnknowns without IInspectable's three methods, and alike but for their ids.
struct IToastEventHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender, IInspectable* args) = 0;
};

// Windows.UI.Notifications.IToastNotification
struct IToastNotification : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Content(IXmlDocument** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable** time) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Dismissed(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Activated(IToastEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Failed(IToastEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Failed(EventRegistrationToken token) = 0;
};

// Windows.UI.Notifications.IToastNotificationFactory
struct IToastNotificationFactory : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content, IToastNotification** toast) = 0;
};

// Windows.UI.Notifications.NotificationSetting
enum class NotificationSetting : int { Enabled = 0, DisabledForApplication, DisabledForUser, DisabledByGroupPolicy, DisabledByManifest };

// Windows.UI.Notifications.IToastNotifier
struct IToastNotifier : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* toast) = 0;
    virtual HRESULT STDMETHODCALLTYPE Hide(IToastNotification* toast) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Setting(NotificationSetting* setting) = 0;
};

// Windows.UI.Notifications.IToastNotificationManagerStatics
struct IToastNotificationManagerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** notifier) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING applicationId, IToastNotifier** notifier) = 0;
};

// Windows.UI.Notifications.IToastActivatedEventArgs
struct IToastActivatedEventArgs : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* arguments) = 0;
};

inline constexpr GUID IID_IXmlDocument = {0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
inline constexpr GUID IID_IXmlDocumentIO = {0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
inline constexpr GUID IID_IToastActivatedHandler = {0xab54de2d, 0x97d9, 0x5528, {0xb6, 0xad, 0x10, 0x5a, 0xfe, 0x15, 0x65, 0x30}};
inline constexpr GUID IID_IToastFailedHandler = {0x95e3e803, 0xc969, 0x5e3a, {0x97, 0x53, 0xea, 0x2a, 0xd2, 0x2a, 0x9a, 0x33}};
inline constexpr GUID IID_IToastNotification = {0x997e2675, 0x059e, 0x4e60, {0x8b, 0x06, 0x17, 0x60, 0x91, 0x7c, 0x8b, 0x80}};
inline constexpr GUID IID_IToastNotificationFactory = {0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
inline constexpr GUID IID_IToastNotifier = {0x75927b93, 0x03f3, 0x41ec, {0x91, 0xd3, 0x6e, 0x5b, 0xac, 0x1b, 0x38, 0xe7}};
inline constexpr GUID IID_IToastNotificationManagerStatics = {0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
inline constexpr GUID IID_IToastActivatedEventArgs = {0xe3bf92f3, 0xc197, 0x436f, {0x82, 0x65, 0x06, 0x25, 0x82, 0x4f, 0x8d, 0xac}};
// IAgileObject (objidl.h), without the library that defines its IID_ symbol.
inline constexpr GUID IID_AgileObject = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};
// IUnknown, the same way.
inline constexpr GUID IID_Unknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline constexpr wchar_t ToastNotificationManagerClass[] = L"Windows.UI.Notifications.ToastNotificationManager";
inline constexpr wchar_t ToastNotificationClass[] = L"Windows.UI.Notifications.ToastNotification";
inline constexpr wchar_t XmlDocumentClass[] = L"Windows.Data.Xml.Dom.XmlDocument";

} // namespace win32ui::abi

#pragma GCC diagnostic pop
