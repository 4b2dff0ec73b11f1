/*
 * Hands each search to a single worker thread and brings its results back as queued calls on the
 * owner's thread. A counter raised by start and cancel numbers the searches: the worker compares
 * its number to stop early, and each queued call compares it again before a signal goes out. The
 * running flag is not atomic, so start and cancel belong on the owner's thread.
 */
#include "BackgroundSearch.h"

#include "SearchQuery.h"

#include <QMetaObject>

#include <utility>

BackgroundSearch::BackgroundSearch(const QString &folder, const DateText &dateText, QObject *parent)
    : QObject(parent), m_folder(std::make_unique<FolderSearch>(folder, dateText))
{
    // One thread: the files read are kept for the next search, which may
    // only start when the last one has stopped.
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("search"));
}

BackgroundSearch::~BackgroundSearch()
{
    // Raising the number first lets a long search end early; the wait is needed because queued
    // tasks use this object.
    cancel();
    m_pool.waitForDone();
}

template <typename Tell> void BackgroundSearch::tell(quint64 search, Tell what)
{
    QMetaObject::invokeMethod(
        this,
        [this, search, what = std::move(what)] {
            // Compared on delivery: if hits of search 3 are queued and start then makes 4 the
            // latest, they are dropped here.
            if (search == m_latest.load())
                what();
        },
        Qt::QueuedConnection);
}

void BackgroundSearch::start(const QString &typed, RecordSnapshot open)
{
    const quint64 search = ++m_latest;
    const SearchQuery query(typed);
    m_running = true;
    if (query.isEmpty()) {
        m_running = false;
        Q_EMIT finished();
        return;
    }
    m_pool.start([this, search, query, open = std::move(open)] {
        // Searches typed over before this one began are dropped unrun.
        if (search != m_latest.load())
            return;
        FolderSearch::Feed feed;
        feed.found = [&](const SearchHits &hits) {
            tell(search, [this, hits] { Q_EMIT found(hits); });
        };
        feed.skipped = [&](const QString &message) {
            tell(search, [this, message] { Q_EMIT skipped(message); });
        };
        feed.cancelled = [&] {
            return search != m_latest.load();
        };
        m_folder->run(query, &open, feed);
        tell(search, [this] {
            m_running = false;
            Q_EMIT finished();
        });
    });
}

void BackgroundSearch::readAhead(const QString &openName)
{
    // Queued behind any search, since m_folder has no lock; cancel does not drop it.
    m_pool.start([this, openName] { m_folder->readAhead(openName); });
}

void BackgroundSearch::cancel()
{
    ++m_latest;
    m_running = false;
}
