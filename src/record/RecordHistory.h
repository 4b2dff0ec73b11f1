#pragma once

#include "DateText.h"
#include "Record.h"
#include "Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Earlier states of the record files: each save that replaces a record file
// first keeps what the file held as a snapshot, in the folder
// ".quillbar-history" beside it (the chooser lists files only), one folder
// per record file, named as the file. Files only, no widget and no signal:
// every function is safe on any thread.
namespace RecordHistory {

// A record's snapshots are thinned to hold at most this many bytes in all.
inline constexpr qint64 maxBytes = 64LL * 1024 * 1024;

// The folder of the snapshots of the record file at recordPath.
QString folderOf(const QString &recordPath);

// What thinning knows of a snapshot.
struct Stamp
{
    QDateTime time;
    qint64 size = 0;
};

// Which snapshots stay at now, true for each one kept, in the order given:
// every one of the last hour, the newest of each hour for two days, the
// newest of each day for 60 days, none older. Hours and days are those of
// the times as given (the history passes local times). When the ones kept
// hold more than maxBytes, those that would be kept the shortest go first
// (a snapshot of the last hour before the newest of an hour, that before
// the newest of a day), the oldest first among them; the newest stays.
QList<bool> kept(const QList<Stamp> &snapshots, const QDateTime &now,
                 qint64 maxBytes = RecordHistory::maxBytes);

struct Snapshot
{
    QString path;
    QDateTime time; // of the save that replaced what it holds
    qint64 size = 0;
};

// The snapshots of the record file at recordPath, newest first.
QList<Snapshot> snapshots(const QString &recordPath);

// Keeps oldBytes, what the record file at recordPath holds before a save at
// when replaces it, as a snapshot, then thins the record's history. Nothing
// is kept of a missing or empty file, nor what the newest snapshot already
// holds. A snapshot that cannot be written leaves the history as it was.
Result keep(const QString &recordPath, const QByteArray &oldBytes, const QDateTime &when);

// The record a snapshot holds, read as a record file is opened.
ResultOf<QList<TVersion>> read(const Snapshot &snapshot, const DateText &dateText);

// How the record of a snapshot differs from the record now: the entry texts
// only one of them holds (each as often as it holds it more than the other),
// and whether anything differs at all (dates, names, order included).
struct Difference
{
    qsizetype onlyThen = 0;
    qsizetype onlyNow = 0;
    bool same = true;
};
Difference compare(const QList<TVersion> &then, const QList<TVersion> &now);

// Puts the snapshot into programDir as a record of its own, "<name>
// (yyyyMMdd-HHmmss)" by its local time, and gives that record's name. A file
// of that name holding the same bytes is taken as it is; one holding others
// is never written over: the name gets -2, -3, ... instead.
ResultOf<QString> bringBack(const QString &programDir, const QString &name, const Snapshot &snapshot);

} // namespace RecordHistory
