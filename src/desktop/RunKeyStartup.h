#pragma once

#include "StartupRegistration.h"

// Start at logon on Windows through the Run key (RunKeyWin32).
class RunKeyStartup : public StartupRegistration
{
public:
    QString storeDescription() const override;
    // A key that can be neither opened nor created fails without a message:
    // nothing is written and nothing is shown.
    Result add() override;
    bool remove() override;
};
