#pragma once

#include "DateText.h"
#include "KnownFile.h"
#include "Result.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

class ProfileFile;

// One debug entry of a version.
struct TDebug
{
    QString Text; // lines separated by CR LF; may be empty
    QDate Date;
    bool operator==(const TDebug &) const = default;
};

// One version of the application, with its entries (never empty).
struct TVersion
{
    QList<TDebug> Debugs;
    QString Name;
    QDate Date;
    bool operator==(const TVersion &) const = default;
};

// The open record: the versions of one application and its name. Created
// once at start-up and passed by reference; tests make their own.
//
// Invariant: at least one version, each with at least one entry. Indices
// passed to the operations must be valid.
class Record : public QObject
{
    Q_OBJECT

public:
    // programDir holds the record files. today gives the local calendar
    // date; tests pass a fixed day.
    Record(QString programDir, DateText dateText, std::function<QDate()> today = {},
           QObject *parent = nullptr);

    static QString defaultEntryText(); // "デバッグの内容を書いてください。"
    static QString initialAppName();   // "新規アプリケーション"

    const QList<TVersion> &Versions() const { return m_versions; }
    const QString &AppName() const { return m_appName; }
    void setAppName(const QString &name);

    const QString &programDir() const { return m_programDir; }
    const DateText &dateText() const { return m_dateText; }
    QDate today() const;

    // Whether name can name a record file directly in the program's
    // directory, and if not why (a path separator, a control character, too
    // long for a file name). The empty name is fine: its file is ".mod".
    static Result checkName(const QString &name);

    // The record file of an application: programDir/<name>.mod.
    QString recordPath(const QString &name) const;
    QString recordPath() const { return recordPath(m_appName); }

    void ResetRecord();
    void AddVersion(int a, int b, int c, int d);
    void DeleteVersion(int i);
    void SetVersionName(int i, int a, int b, int c, int d);
    void SetVersionDate(int i, QDate date);
    void AddDebug(int i);
    void DeleteDebug(int i, int j);
    void SetDebugDate(int i, int j, QDate date);
    // Put a version, or an entry of version i, back at index at (0 to the
    // count): the undoing of a delete.
    void InsertVersion(int at, const TVersion &version);
    void InsertDebug(int i, int at, const TDebug &debug);
    void SetDebugText(int i, int j, const QString &text);
    // Replaces length characters of the entry's text at from by text, in
    // place: an edit of a long text costs the edit.
    void ReplaceInDebugText(int i, int j, qsizetype from, qsizetype length, const QString &text);

    // Writes the record into the record file of AppName, atomically. The
    // section "application" and every key not written stay as they were.
    // alsoWrite, when given, changes the same document before it is written.
    // When the file was changed elsewhere since this record last read or
    // wrote it, what it holds is first kept beside it (keptOtherVersion);
    // when that cannot be kept, nothing is written. A save under way on
    // another thread ends first, and a snapshot not yet written is never
    // written after this one.
    Result SaveRecord(const std::function<void(ProfileFile &)> &alsoWrite = {}) const;

    // The record as it is now, to be written elsewhere while it changes on:
    // the versions share their data with the record until it changes them.
    struct Snapshot
    {
        QList<TVersion> versions;
        QString appName;
        quint64 generation = 0; // later snapshots and saves have higher ones
    };
    // Taken on the thread that changes the record.
    Snapshot snapshot() const;
    // Writes a snapshot as SaveRecord writes the record, from any thread,
    // one write of the record file at a time; keptOtherVersion then comes
    // from that thread. Nothing when a later snapshot or save came first:
    // the newest state always lands last.
    std::optional<Result> saveSnapshot(const Snapshot &snapshot) const;
    // Writes change into the record file of AppName, apart from the record
    // (the application information), as SaveRecord writes. When change
    // fails, nothing is written and its failure is the result.
    Result changeRecordFile(const std::function<Result(ProfileFile &)> &change) const;
    // Why the record could not be saved under name (its file read-only, a
    // folder in its place, a name that cannot be a file here), asked before
    // anything is changed for it; ok when it can.
    Result canSaveAs(const QString &name) const;

    // True while the record is the fresh one of start-up or New, unchanged
    // since, and no file of its name exists: writing it would only leave one
    // more empty record behind.
    bool isUntouchedFresh() const;
    // The save that no user asked for (before Open and New, at the end):
    // SaveRecord unless the record is an untouched fresh one.
    Result SaveUnlessUntouched() const;
    // Writes the whole record into a new file in the first of folders that
    // takes it, when the record file itself cannot be written at the end;
    // the value tells where it went, as messages show a path.
    ResultOf<QString> SaveRescueCopy(const QStringList &folders) const;

    // The save at the program's end (SaveUnlessUntouched): what cannot go to the record file goes
    // to a rescue copy. When the record file could not be written, the
    // error box's message also says where the record went.
    Result SaveAtEnd(const QStringList &rescueFolders) const;
    // Where the program's end puts a rescue copy: a folder "Quillbar 退避" in
    // the user's documents, home and temporary folders, in that order.
    static QStringList defaultRescueFolders();

    // The name for a record begun anew: "新規アプリケーション", or with 2, 3,
    // ... appended, the first that has no record file and is not the open
    // application's, so the fresh record never goes over a stored one.
    QString freshAppName() const;

    // Reads the record file of name and makes it the open record. A missing
    // file gives the defaults. A file that is not a plausible record is
    // refused and the open record stays as it was.
    Result LoadRecord(const QString &name);

Q_SIGNALS:
    // The record was replaced as a whole (ResetRecord, LoadRecord): the main
    // window shows it afresh with both selections at the first item.
    void replaced();
    // An operation changed the record's text, dates, versions or entries.
    void changed();
    // A save found recordFile changed elsewhere and kept what it held as
    // copy, in the same folder, before writing (full paths, shown as such).
    void keptOtherVersion(const QString &recordFile, const QString &copy) const;

private:
    Result saveInto(const QString &path) const;
    // A write of the record file, and the copy it kept of a change made
    // elsewhere (none when empty).
    struct FileChange
    {
        Result result = Result::success();
        QString path;
        QString kept;
    };
    // Makes every snapshot taken so far too old to be written.
    void supersedeSnapshots() const;
    // The write of a snapshot, the record file's lock held.
    FileChange writeSnapshot(const Snapshot &snapshot,
                             const std::function<void(ProfileFile &)> &alsoWrite) const;
    // changeRecordFile for the record file of name, the lock held.
    FileChange changeFile(const QString &name, const std::function<Result(ProfileFile &)> &change) const;
    // Says what the change kept, once the lock is let go, and gives its result.
    Result told(const FileChange &change) const;

    QString m_programDir;
    DateText m_dateText;
    std::function<QDate()> m_today;
    QList<TVersion> m_versions;
    QString m_appName;
    // The record as ResetRecord made it, until a file is loaded.
    std::optional<QList<TVersion>> m_fresh;
    // What the record file held when this record last read or wrote it. A
    // save learns it anew without changing the record, hence mutable.
    mutable KnownFile m_known;
    // One write of the record file at a time, from whichever thread; held
    // also while m_known and m_landed are read or changed.
    mutable std::mutex m_writing;
    mutable quint64 m_generation = 0; // the last one given, on the record's thread
    mutable quint64 m_landed = 0;     // the newest snapshot written or passed over
};
