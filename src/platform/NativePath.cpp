/*
 * Makes the path absolute first, then puts in native separators.
 */
#include "NativePath.h"

#include <QDir>
#include <QFileInfo>

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}
