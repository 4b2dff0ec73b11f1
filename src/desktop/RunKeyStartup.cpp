#include "RunKeyStartup.h"

#include "PlatformStartup.h"
#include "RunKeyWin32.h"

QString RunKeyStartup::storeDescription() const
{
    return QStringLiteral("レジストリを使用します。");
}

bool RunKeyStartup::add(QString *error)
{
    switch (RunKeyWin32::addRunValue()) {
    case RunKeyWin32::AddResult::Added:
        return true;
    case RunKeyWin32::AddResult::KeyNotOpened:
        return false;
    case RunKeyWin32::AddResult::WriteFailed:
        break;
    }
    if (error)
        *error = QStringLiteral("レジストリ値の設定に失敗しました。");
    return false;
}

bool RunKeyStartup::remove()
{
    return RunKeyWin32::removeRunValue();
}

std::unique_ptr<StartupRegistration> makeStartupRegistration()
{
    return std::make_unique<RunKeyStartup>();
}
