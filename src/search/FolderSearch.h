#pragma once

#include "DateText.h"
#include "Record.h"
#include "RecordIndex.h"
#include "SearchHit.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <QThreadPool>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class SearchQuery;

// The open record as it is in memory, taken when a search starts. A copy of
// the versions is cheap: their texts are shared until the record changes.
struct RecordSnapshot
{
    QString appName;
    QList<TVersion> versions;
};

// Searches the record files of a folder. Each file is read as Open reads it
// (Record::LoadRecord) and kept, folded, with the size and times it had: a
// later search reads again only the files changed since. Files are read on
// as many threads as the machine has cores, ahead of the search, which goes
// through them in order; a file being read when a search is cancelled is
// kept for the next one. One object serves one search at a time.
class FolderSearch
{
public:
    FolderSearch(QString folder, DateText dateText);
    // Waits for the files still being read.
    ~FolderSearch();

    struct Feed
    {
        // The hits of one record, newest first: the open record's first,
        // then the other records' in the order of their names.
        std::function<void(const SearchHits &)> found;
        // A record file that could not be read, and why, for the user.
        std::function<void(const QString &)> skipped;
        // Asked now and then; true ends the search where it is.
        std::function<bool()> cancelled;
    };

    // Searches open (when given) in place of its file, then the other
    // record files of the folder. False when cancelled before the end, or
    // when the folder itself cannot be read (said through skipped).
    bool run(const SearchQuery &query, const RecordSnapshot *open, const Feed &feed);

    // Starts reading the record files changed since they were last read,
    // all but the one of openName, without waiting for them; a search then
    // finds them read. Their names, in the order of the search; nothing
    // when the folder cannot be read.
    std::optional<QStringList> readAhead(const QString &openName = {});

    // Files read from the disk by the last run, for tests and benchmarks.
    int filesRead() const { return m_filesRead; }
    // Forgets every file read, so the next run reads them all.
    void forget();

private:
    struct FileState
    {
        qint64 size = -1;
        std::chrono::nanoseconds modified{};
        QDateTime changed;
        bool operator==(const FileState &) const = default;
    };
    struct Known
    {
        FileState state;
        std::shared_ptr<const RecordIndex> index; // null when it could not be read
        QString error;
    };

    struct Reading
    {
        FileState state;
        std::shared_future<Known> known;
    };

    static FileState stateOf(const QString &path);
    // Starts reading the record of name when its file changed since it was
    // read, unless that is under way already.
    void readIfChanged(const QString &name);
    // The record of name as last read, once its reading has ended.
    const Known &known(const QString &name);

    QString m_folder;
    DateText m_dateText;
    QHash<QString, Known> m_known;
    QHash<QString, Reading> m_reading;
    QThreadPool m_readers;
    RecordIndex m_open;
    int m_filesRead = 0;
};
