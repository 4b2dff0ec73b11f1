#pragma once

#include <QString>

// A path as messages show it to the user: absolute, with the platform's
// own separators.
QString nativePath(const QString &path);
