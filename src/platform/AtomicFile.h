#pragma once

#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// The one way the program writes a whole file: the record files, the
// settings, the report file and the autostart entry.
namespace AtomicFile {

// The longest file name, in bytes, that write can replace: the file system
// takes 255, and the temporary name beside it needs seven more.
constexpr qsizetype maxFileNameBytes = 248;

// What a failed write tells the user, each text for its own failure.
struct Messages
{
    // Nothing was written: the path is no file, the file is read-only, or
    // neither a new file nor the file itself can be opened.
    QString cannotCreate;
    // The bytes did not all reach the disk; the old file stays.
    QString writeFailed;
};

// Replaces path with data in one step, so the file is either wholly old or
// wholly new; what failed to reach the disk (a full disk) is never committed.
// A read-only file keeps its protection (its owner's write bit counts too,
// as the read-only attribute would for an administrator). When the folder
// cannot take a new file but the file itself is writable, the file is
// written in place, as the platform's own functions would, its old bytes
// kept aside meanwhile (see keptCopyFolder); should that fail, the old bytes
// are put back as far as the disk allows.
Result write(const QString &path, const QByteArray &data, const Messages &failure);
// The same with one message for either failure.
Result write(const QString &path, const QByteArray &data, const QString &failure);

// Gives the bytes of a file in pieces to put, in order, and stops with false
// when put does; true when every piece went. Called again for every write.
using Put = std::function<bool(QByteArrayView)>;
using Producer = std::function<bool(const Put &put)>;
// The same write with data given in pieces, so that a large file need not
// be in memory whole; only a write in place gathers it first.
Result write(const QString &path, const Producer &data, const Messages &failure);

// The in-place write keeps the file's old bytes here ($XDG_STATE_HOME/quillbar,
// by default ~/.local/state/quillbar), synced, until the new ones are synced:
// a crash in the middle leaves them to be offered back.
QString keptCopyFolder();

struct KeptCopy
{
    QString path;       // of the copy
    QString recordPath; // of the file it was written for
    QByteArray bytes;   // what that file held before the write
    qint64 writtenSize = 0;
    QByteArray writtenHash; // of the bytes the write was to leave
};
// The copies left by writes in place into files of folder.
QList<KeptCopy> keptCopies(const QString &folder);
// True when the copy should be offered back: its file is missing,
// unreadable or other than the write was to leave (a write cut short).
bool isOfferedBack(const KeptCopy &copy);

// Whether write could replace or create path: false for a read-only file,
// a folder or anything else that is no file, and for a missing file in a
// folder that cannot take one. Asked before a step that cannot be undone.
bool canWrite(const QString &path);

} // namespace AtomicFile
