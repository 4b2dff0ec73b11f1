#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AtomicFile {

namespace {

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
    if (file.error() != QFileDevice::NoError || !file.resize(0) || !file.seek(0))
        return Outcome::CannotCreate;
    if (writeAll(file, data))
        return Outcome::Written;
    file.resize(0);
    file.seek(0);
    writeAll(file, old);
    return Outcome::WriteFailed;
}

bool isProtected(const QFileInfo &info)
{
    return !info.isFile() || !info.isWritable() || !info.permission(QFile::WriteOwner);
}

Outcome writeFile(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    const bool exists = info.exists();
    if (exists && isProtected(info))
        return Outcome::CannotCreate;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return exists ? writeInPlace(path, data) : Outcome::CannotCreate;
    if (!writeAll(file, data)) {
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
    switch (writeFile(path, data)) {
    case Outcome::Written:
        return Result::success();
    case Outcome::CannotCreate:
        return Result::failure(failure.cannotCreate);
    case Outcome::WriteFailed:
        break;
    }
    return Result::failure(failure.writeFailed);
}

Result write(const QString &path, const QByteArray &data, const QString &failure)
{
    return write(path, data, Messages{failure, failure});
}

} // namespace AtomicFile
