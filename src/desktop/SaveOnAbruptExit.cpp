#include "SaveOnAbruptExit.h"

#include <cstdlib>
#include <utility>

namespace {

// exit() calls its handlers without any context, so the save waiting for
// one has to be reachable without one.
std::function<void()> *pendingSave = nullptr;

void onExit()
{
    // Once only, even if the save itself ends up in exit().
    std::function<void()> *save = std::exchange(pendingSave, nullptr);
    if (save && *save)
        (*save)();
    delete save;
}

} // namespace

SaveOnAbruptExit::SaveOnAbruptExit(std::function<void()> save)
{
    static const bool registered = std::atexit(onExit) == 0;
    (void)registered;
    delete pendingSave;
    pendingSave = new std::function<void()>(std::move(save));
}

SaveOnAbruptExit::~SaveOnAbruptExit()
{
    delete pendingSave;
    pendingSave = nullptr;
}

void SaveOnAbruptExit::runForTest()
{
    onExit();
}
