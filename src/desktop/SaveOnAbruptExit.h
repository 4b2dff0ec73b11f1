#pragma once

#include <functional>

// Qt ends the process with exit() when the connection to the X server
// breaks, as it does when the server goes away at the end of many desktop
// sessions; that skips the normal end, where the record is saved. While an
// object of this class lives, such an exit still runs its save first.
// One per process.
class SaveOnAbruptExit
{
public:
    explicit SaveOnAbruptExit(std::function<void()> save);
    // After this, an exit saves nothing: the normal end has done it.
    ~SaveOnAbruptExit();

    SaveOnAbruptExit(const SaveOnAbruptExit &) = delete;
    SaveOnAbruptExit &operator=(const SaveOnAbruptExit &) = delete;

    // What an exit would run now; for tests, which cannot exit.
    static void runForTest();
};
