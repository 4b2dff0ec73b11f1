/*
 * Maps the outcomes of the Run key functions to the Result and bool of the start-up registration
 * interface, and makes this implementation the one the factory returns.
 */
#include "RunKeyStartup.h"

#include "PlatformStartup.h"
#include "RunKeyWin32.h"

QString RunKeyStartup::storeDescription() const
{
    return QStringLiteral("レジストリを使用します。");
}

Result RunKeyStartup::add()
{
    switch (RunKeyWin32::addRunValue()) {
    case RunKeyWin32::AddResult::Added:
        return Result::success();
    case RunKeyWin32::AddResult::KeyNotOpened:
        return Result::failure(QString());
    case RunKeyWin32::AddResult::WriteFailed:
        // A program path that is missing or too long also ends here, before any registry call.
        break;
    }
    return Result::failure(QStringLiteral("レジストリ値の設定に失敗しました。"));
}

bool RunKeyStartup::remove()
{
    return RunKeyWin32::removeRunValue();
}

std::unique_ptr<StartupRegistration> makeStartupRegistration()
{
    return std::make_unique<RunKeyStartup>();
}
