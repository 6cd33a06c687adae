#pragma once

#include <string>

namespace win32ui {

// The key under the current user's classes at which the shell finds the name and the icon of an
// unpackaged program's id, for its toasts and the notification centre.
std::wstring AppUserModelIdKey(const std::wstring& id);

// Makes the program known to the shell by its id, as an unpackaged program is: the key of
// AppUserModelIdKey with DisplayName and IconUri (the path of a picture; left out when there is
// no such file), each written only where it differs, so that a portable folder that moved is
// followed and an unchanged one writes nothing; and the id as this process's own, so that the
// taskbar and the toasts speak of the same program. Before any window is made.
// Returns false where the key could not be written (the toasts then come without name or icon).
bool UseAppUserModelId(const std::wstring& id, const std::wstring& displayName, const std::wstring& iconPath);

} // namespace win32ui
