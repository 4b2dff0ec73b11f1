#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct TVersion;

// Shared helpers of the test executables.
namespace TestSupport {

// The folder of the project's test fixtures (tests/data).
QString dataDir();

// Reads a whole file; empty when it is missing.
QByteArray readFile(const QString &path);
// Writes a whole file, replacing it; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// One line per record, easy to compare and to read in a failure message:
// name@date[text@date,...] for each version, joined by " | ".
QString summary(const QList<TVersion> &versions);

} // namespace TestSupport
