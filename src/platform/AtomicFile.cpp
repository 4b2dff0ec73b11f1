#include "AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// A kept copy: this first line, the record's absolute path, the size and
// hash of the bytes being written, then the old bytes.
const QByteArray keptMagic = QByteArrayLiteral("quillbar in-place copy\n");

bool syncFile(QFileDevice &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString keptCopyPath(const QString &path)
{
    const QByteArray key = QFileInfo(path).absoluteFilePath().toUtf8();
    return QDir(keptCopyFolder())
        .filePath(
            QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32)) +
            QStringLiteral(".kept"));
}

// The old bytes, safe on the disk before the file is cut: a crash in the
// middle of an in-place write leaves them to be offered back.
QByteArray hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool keep(const QString &path, const QByteArray &old, const QByteArray &data)
{
    if (!QDir().mkpath(keptCopyFolder()))
        return false;
    // Whole or not there at all: a copy cut by a crash while it is written
    // would otherwise be offered back as the old file, and cut it.
    QSaveFile copy(keptCopyPath(path));
    if (!copy.open(QIODevice::WriteOnly))
        return false;
    const QByteArray head = keptMagic + QFileInfo(path).absoluteFilePath().toUtf8() + '\n' +
                            QByteArray::number(data.size()) + '\n' + hashOf(data) + '\n';
    if (copy.write(head) != head.size() || copy.write(old) != old.size() || !copy.commit())
        return false;
    syncFolder(keptCopyFolder());
    return true;
}

enum class Outcome { Written, CannotCreate, WriteFailed };

bool writeAll(QFileDevice &file, const QByteArray &data)
{
    // Buffered bytes that fail to reach the disk at close (a full disk) are
    // only seen by the flush.
    return file.write(data) == data.size() && file.flush();
}

Outcome writeInPlace(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // Unbuffered, so nothing of a failed write is still pending when the old
    // bytes go back.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Outcome::CannotCreate;
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Outcome::CannotCreate;
    // No write in place without the old bytes safe elsewhere.
    if (!keep(path, old, data))
        return Outcome::WriteFailed;
    auto forget = qScopeGuard([&path] { QFile::remove(keptCopyPath(path)); });
    if (!file.resize(0) || !file.seek(0))
        return Outcome::CannotCreate;
    if (writeAll(file, data) && syncFile(file))
        return Outcome::Written;
    file.resize(0);
    file.seek(0);
    if (!writeAll(file, old) || !syncFile(file))
        forget.dismiss(); // the copy is all that holds the old bytes now
    return Outcome::WriteFailed;
}

bool isProtected(const QFileInfo &info)
{
    return !info.isFile() || !info.isWritable() || !info.permission(QFile::WriteOwner);
}

Outcome writeFile(const QString &path, const Producer &data)
{
    const QFileInfo info(path);
    const bool exists = info.exists();
    if (exists && isProtected(info))
        return Outcome::CannotCreate;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (!exists)
            return Outcome::CannotCreate;
        // The old bytes go back should the write fail: the new ones are
        // gathered first.
        QByteArray whole;
        data([&whole](QByteArrayView piece) {
            whole.append(piece);
            return true;
        });
        return writeInPlace(path, whole);
    }
    const bool written = data(
        [&file](QByteArrayView piece) { return file.write(piece.data(), piece.size()) == piece.size(); });
    if (!written || !file.flush()) {
        file.cancelWriting();
        return Outcome::WriteFailed;
    }
    return file.commit() ? Outcome::Written : Outcome::WriteFailed;
}

} // namespace

bool canWrite(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return !isProtected(info);
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

Result write(const QString &path, const QByteArray &data, const Messages &failure)
{
    return write(
        path, [&data](const Put &put) { return put(data); }, failure);
}

Result write(const QString &path, const Producer &data, const Messages &failure)
{
    switch (writeFile(path, data)) {
    case Outcome::Written:
        return Result::success();
    case Outcome::CannotCreate:
        return Result::cannotWrite(failure.cannotCreate);
    case Outcome::WriteFailed:
        break;
    }
    return Result::cannotWrite(failure.writeFailed);
}

QString keptCopyFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/quillbar");
}

QList<KeptCopy> keptCopies(const QString &folder)
{
    QList<KeptCopy> found;
    const QDir kept(keptCopyFolder());
    const QString where = QFileInfo(folder).absoluteFilePath();
    for (const QFileInfo &info : kept.entryInfoList({QStringLiteral("*.kept")}, QDir::Files)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly) || file.readLine() != keptMagic)
            continue;
        const QString path = QString::fromUtf8(file.readLine()).chopped(1);
        if (QFileInfo(path).absolutePath() != where)
            continue;
        KeptCopy copy{info.absoluteFilePath(),
                      path,
                      {},
                      file.readLine().trimmed().toLongLong(),
                      file.readLine().trimmed()};
        copy.bytes = file.readAll();
        found.append(copy);
    }
    return found;
}

bool isOfferedBack(const KeptCopy &copy)
{
    // A write that ended before its copy was removed left the new bytes
    // whole; anything else is a write cut short.
    // A file that still holds the old bytes has nothing to be given back.
    QFile record(copy.recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return true;
    const QByteArray now = record.readAll();
    if (record.error() != QFileDevice::NoError)
        return true;
    if (now == copy.bytes)
        return false;
    return now.size() != copy.writtenSize || hashOf(now) != copy.writtenHash;
}

Result write(const QString &path, const QByteArray &data, const QString &failure)
{
    return write(path, data, Messages{failure, failure});
}

} // namespace AtomicFile
