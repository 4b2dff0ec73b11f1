#pragma once

// Start at logon on Windows: the string value "Quillbar" under the current
// user's key Software\Microsoft\Windows\CurrentVersion\Run, holding the
// program's full path in double quotes. Needs only <windows.h>.
namespace RunKeyWin32 {

enum class AddResult { Added, KeyNotOpened, WriteFailed };

// Opens (creating it if missing) the Run key and writes the value.
AddResult addRunValue();

// Opens the Run key without creating it and deletes the value. True when
// the deletion succeeded.
bool removeRunValue();

} // namespace RunKeyWin32
