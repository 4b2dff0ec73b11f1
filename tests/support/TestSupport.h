#pragma once

#include <QByteArray>
#include <QString>

// Shared helpers of the test executables.
namespace TestSupport {

// The folder of the project's test fixtures (tests/data).
QString dataDir();

// Reads a whole file; empty when it is missing.
QByteArray readFile(const QString &path);
// Writes a whole file, replacing it; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace TestSupport
