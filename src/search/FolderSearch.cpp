/*
 * Searches a folder's records in name order while a pool of threads reads them. A run first
 * searches the open record from memory, then lists the folder and starts a reading for each file
 * whose size or times differ from those kept. It then takes the records one by one, waiting for
 * each reading in turn and moving its result into the kept ones. Only the reader tasks run on
 * other threads, and they work on copies, so the two tables need no lock but must be used by one
 * caller at a time.
 */
#include "FolderSearch.h"

#include "NativePath.h"
#include "SearchQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <future>
#include <system_error>
#include <utility>

namespace {

const QString recordSuffix = QStringLiteral(".mod");

// The application names of the folder's record files, in the order their
// hits are listed: by name, letter case aside.
QStringList recordNames(const QDir &folder)
{
    QStringList names;
    for (const QString &file :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (file.endsWith(recordSuffix, Qt::CaseSensitive))
            names.append(file.chopped(recordSuffix.size()));
    // Names equal but for case fall back to a plain comparison, so "ABC" comes before "abc"
    // whatever order the folder lists them in.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace

FolderSearch::FolderSearch(QString folder, DateText dateText)
    : m_folder(std::move(folder)), m_dateText(std::move(dateText))
{
    m_readers.setObjectName(QStringLiteral("search readers"));
}

FolderSearch::~FolderSearch()
{
    m_readers.waitForDone();
}

void FolderSearch::forget()
{
    // Clearing the table does not stop tasks already started, so they are waited for first.
    m_readers.waitForDone();
    m_reading.clear();
    m_known.clear();
    m_open = {};
}

FolderSearch::FileState FolderSearch::stateOf(const QString &path)
{
    const QFileInfo info(path);
    FileState state;
    state.size = info.size();
    std::error_code error;
    // A time that cannot be read stays at zero instead of throwing; size and change time are still
    // compared.
    const auto written = std::filesystem::last_write_time(info.filesystemFilePath(), error);
    if (!error)
        state.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch());
    state.changed = info.metadataChangeTime();
    return state;
}

void FolderSearch::readIfChanged(const QString &name)
{
    const QString path = Record(m_folder, m_dateText).recordPath(name);
    // Taken before the file is read: if it is written to meanwhile, the kept state is the older
    // one and the next comparison reads it again.
    const FileState state = stateOf(path);
    if (const auto reading = m_reading.constFind(name);
        reading != m_reading.constEnd() && reading->state == state)
        return;
    // A record that failed to load is kept too, so an unchanged bad file is not retried but its
    // error is told by each search.
    if (const auto known = m_known.constFind(name); known != m_known.constEnd() && known->state == state)
        return;
    ++m_filesRead;
    // What was read before lends the folds of the texts that stayed.
    std::shared_ptr<const RecordIndex> before;
    if (const auto known = m_known.constFind(name); known != m_known.constEnd())
        before = known->index;
    // Shared because the pool's function must be copyable and a packaged_task is not. The task
    // holds before itself, so the old index lives on even if its entry is erased meanwhile.
    auto task = std::make_shared<std::packaged_task<Known()>>(
        [folder = m_folder, dateText = m_dateText, name, path, state, before] {
            Known read;
            read.state = state;
            Record record(folder, dateText);
            if (const Result loaded = record.LoadRecord(name); loaded)
                read.index = std::make_shared<const RecordIndex>(name, record.Versions(), before.get());
            else
                read.error = loaded.error.isEmpty() ? QStringLiteral("%1 を読めません").arg(nativePath(path))
                                                    : loaded.error;
            return read;
        });
    // Replaces a reading of an older state of the same file; that task still runs to its end, but
    // its result is no longer looked at.
    m_reading.insert(name, Reading{state, task->get_future().share()});
    m_readers.start([task] { (*task)(); });
}

const FolderSearch::Known &FolderSearch::known(const QString &name)
{
    // Blocks until the reading is done. The name must have gone through readIfChanged, or the
    // lookup below finds nothing to return; the reference holds only until m_known next changes.
    if (const auto reading = m_reading.find(name); reading != m_reading.end()) {
        Known read = reading->known.get();
        m_reading.erase(reading);
        m_known.insert(name, std::move(read));
    }
    return *m_known.constFind(name);
}

std::optional<QStringList> FolderSearch::readAhead(const QString &openName)
{
    const QDir folder(m_folder);
    if (!folder.exists() || !folder.isReadable())
        return std::nullopt;
    QStringList names = recordNames(folder);
    // Taken out before the kept records are pruned, so the open record's file is dropped from them
    // as well.
    names.removeOne(openName);
    // Records that are no longer there are no longer kept.
    const QSet<QString> present(names.begin(), names.end());
    for (auto it = m_known.begin(); it != m_known.end();)
        it = present.contains(it.key()) ? std::next(it) : m_known.erase(it);
    for (const QString &name : names)
        readIfChanged(name);
    return names;
}

bool FolderSearch::run(const SearchQuery &query, const RecordSnapshot *open, const Feed &feed)
{
    // Counts what this run starts; files already read by an earlier readAhead are not in it.
    m_filesRead = 0;
    auto cancelled = [&] {
        return feed.cancelled && feed.cancelled();
    };
    if (cancelled())
        return false;
    if (open) {
        // The new index is built in full from the old m_open before it replaces it.
        m_open = RecordIndex(open->appName, open->versions, &m_open);
        const SearchHits hits = m_open.search(query, true, feed.cancelled);
        // A cancelled index search returns an empty list, which must not pass for "no hits".
        if (cancelled())
            return false;
        if (!hits.isEmpty())
            feed.found(hits);
    }
    const std::optional<QStringList> names = readAhead(open ? open->appName : QString());
    if (!names) {
        feed.skipped(QStringLiteral("フォルダー %1 を読めません。").arg(nativePath(m_folder)));
        return false;
    }
    for (const QString &name : *names) {
        if (cancelled())
            return false;
        // Waits for this record alone; later ones may still be reading, and stay for the next
        // search if this one is cancelled.
        const Known &record = known(name);
        if (!record.index) {
            // Keeps the two sentences apart by exactly one "。", whether or not the error brings
            // its own.
            const bool ended = record.error.endsWith(QStringLiteral("。"));
            feed.skipped(QStringLiteral("%1%2この記録は検索から外しました。")
                             .arg(record.error, ended ? QString() : QStringLiteral("。")));
            continue;
        }
        const SearchHits hits = record.index->search(query, false, feed.cancelled);
        if (cancelled())
            return false;
        if (!hits.isEmpty())
            feed.found(hits);
    }
    return true;
}
