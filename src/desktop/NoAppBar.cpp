#include "AppBar.h"

// A platform with no docking of its own: the bar stays an ordinary window.
std::unique_ptr<AppBar> makeAppBar()
{
    return std::make_unique<NoAppBar>();
}
