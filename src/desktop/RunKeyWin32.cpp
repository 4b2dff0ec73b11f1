/*
 * Adds and deletes one string value under the current user's Run key; each function opens the key
 * for itself and closes it before returning.
 */
#include "RunKeyWin32.h"

#include <windows.h>

namespace {

const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kValueName[] = "Quillbar";

} // namespace

namespace RunKeyWin32 {

AddResult addRunValue(ModuleFileName moduleFileName)
{
    char path[MAX_PATH + 3] = {'"'};
    // A cut path returns the full MAX_PATH, which is why that length is refused along with zero.
    const DWORD length = moduleFileName(nullptr, path + 1, MAX_PATH);
    // A cut path would start nothing at logon; refused before the registry
    // is touched.
    if (length == 0 || length >= MAX_PATH)
        return AddResult::WriteFailed;
    // For C:\a.exe the length is 8: quotes at 0 and 9, zero at 10, 11 bytes stored.
    path[length + 1] = '"';
    path[length + 2] = '\0';

    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return AddResult::KeyNotOpened;
    // The stored length counts the terminating zero.
    const LONG rc =
        RegSetValueExA(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(path), length + 3);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? AddResult::Added : AddResult::WriteFailed;
}

bool removeRunValue()
{
    HKEY key = nullptr;
    // A failed open shows only as a key still null, hence the null start value.
    RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &key);
    // False too when the value was not there to delete.
    const bool removed = key != nullptr && RegDeleteValueA(key, kValueName) == ERROR_SUCCESS;
    if (key != nullptr)
        RegCloseKey(key);
    return removed;
}

} // namespace RunKeyWin32
