#pragma once

#include "Result.h"

#include <QString>

// Registration of the program to start when the user logs on. The main
// window's start-up commands use it; the desktop layer supplies the
// platform's way (an autostart entry here, the Run key on Windows).
class StartupRegistration
{
public:
    virtual ~StartupRegistration() = default;

    // The second line of the registering question: where the registration goes.
    virtual QString storeDescription() const = 0;

    // Registers the running program, replacing an earlier registration.
    // A failure's message may be empty: nothing is then shown.
    virtual Result add() = 0;

    // Removes the registration. False when there was none or it could not go.
    virtual bool remove() = 0;
};
