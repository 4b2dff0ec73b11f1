#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

struct TVersion;
class QWidget;

// Shared helpers of the test executables.
namespace TestSupport {

// The folder of the project's test fixtures (tests/data).
QString dataDir();

// Reads a whole file; empty when it is missing.
QByteArray readFile(const QString &path);
// Writes a whole file, replacing it; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// Makes folder refuse new files while the files in it stay writable: its
// write bits off, or for a superuser, who ignores them, the immutable flag.
// Returns false when neither works here; unlockFolder undoes it either way.
bool lockFolder(const QString &folder);
void unlockFolder(const QString &folder);

// Runs write with files limited to a few bytes (100 unless given), as on a
// full disk.
template <typename F> auto withFullDisk(F write, qint64 bytes = 100)
{
#ifdef Q_OS_LINUX
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
    const auto result = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    return result;
#else
    return write();
#endif
}

// One line per record, easy to compare and to read in a failure message:
// name@date[text@date,...] for each version, joined by " | ".
QString summary(const QList<TVersion> &versions);

// Text as a person types it into widget: a key event carrying each character
// (Japanese ones too), Return for a line break.
void typeText(QWidget *widget, const QString &text);

} // namespace TestSupport
