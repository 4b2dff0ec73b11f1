#pragma once

#include "FolderSearch.h"
#include "SearchHit.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Runs the searches of a folder on a thread of their own, so that typing
// never waits for one. Each start drops the search under way; only the
// latest one's results are told, on the thread that owns this object.
class BackgroundSearch : public QObject
{
    Q_OBJECT

public:
    BackgroundSearch(const QString &folder, const DateText &dateText, QObject *parent = nullptr);
    // Drops the search under way and waits for its thread.
    ~BackgroundSearch() override;

    // Searches for typed in open (as it is at this moment, first) and the
    // folder's other records. Nothing typed finds nothing, at once.
    void start(const QString &typed, RecordSnapshot open);
    // Starts reading the folder's records changed since they were last read,
    // so that the first search finds them read: when the search opens.
    void readAhead(const QString &openName);
    // Drops the search under way; nothing more is told of it.
    void cancel();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    // Hits of one record, in the order they are listed (FolderSearch).
    void found(const SearchHits &hits);
    void skipped(const QString &message);
    void finished();

private:
    // Tells what the search numbered search found, unless a later one
    // has started since.
    template <typename Tell> void tell(quint64 search, Tell what);

    // Used on the pool's one thread only, one search after the other.
    std::unique_ptr<FolderSearch> m_folder;
    std::atomic<quint64> m_latest{0};
    bool m_running = false;
    QThreadPool m_pool;
};
