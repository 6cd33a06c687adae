#pragma once

// The Windows headers as the backend uses them: Unicode calls, no min/max macros, the common
// controls of version 6. Included only by the backend's own files and by Windows-only programs
// and tests, never by a header of the platform layer.

// Windows 10's declarations; calls newer than Windows 7 are looked up at run time.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#ifndef WINVER
#define WINVER 0x0A00
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

// The platform layer has a MessageBox of its own (vcl::WidgetSet); the backend calls MessageBoxW
// by its name.
#undef MessageBox
