#pragma once

#include <windows.h>

// Start at logon on Windows: the string value "Quillbar" under the current
// user's key Software\Microsoft\Windows\CurrentVersion\Run, holding the
// program's full path in double quotes. Needs only <windows.h>.
namespace RunKeyWin32 {

enum class AddResult { Added, KeyNotOpened, WriteFailed };

// Where the running program's path comes from: GetModuleFileNameA, or a
// stand-in with its signature where a test needs a cut or missing path.
using ModuleFileName = DWORD(WINAPI *)(HMODULE module, LPSTR path, DWORD size);

// Opens (creating it if missing) the Run key and writes the value. A path
// that is missing or does not fit is not written.
AddResult addRunValue(ModuleFileName moduleFileName = GetModuleFileNameA);

// Opens the Run key without creating it and deletes the value. True when
// the deletion succeeded.
bool removeRunValue();

} // namespace RunKeyWin32
