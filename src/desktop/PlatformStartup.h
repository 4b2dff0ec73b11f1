#pragma once

#include "StartupRegistration.h"

#include <memory>

// The platform's start-up registration, chosen by the build: the Run key on
// Windows, an XDG autostart entry elsewhere. Each platform's file defines it.
std::unique_ptr<StartupRegistration> makeStartupRegistration();
