#include "AutoSave.h"

#include "Prompts.h"
#include "Result.h"

#include <QTimer>

#include <algorithm>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const QString retryText = QStringLiteral("\r\n次に記録を変更したとき、もう一度保存します。");

// Two seconds after the first change still waiting, typing or not: a crash
// loses at most those two seconds.
constexpr int delayMs = 2000;
constexpr int latestMs = 2000;

} // namespace

AutoSave::AutoSave(Record &record, Prompts &prompts, QObject *parent)
    : QObject(parent), m_record(record), m_prompts(prompts), m_timer(new QTimer(this)), m_delay(delayMs),
      m_latest(latestMs)
{
    m_timer->setObjectName(QStringLiteral("autoSave"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &AutoSave::save);
    connect(&m_record, &Record::changed, this, &AutoSave::schedule);
}

AutoSave::~AutoSave()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        m_waiting.reset();
    }
    m_wake.notify_one();
    if (m_writer.joinable())
        m_writer.join();
}

void AutoSave::setDelays(int afterLastChangeMs, int latestMs)
{
    m_delay = afterLastChangeMs;
    m_latest = latestMs;
}

void AutoSave::schedule()
{
    if (!m_timer->isActive())
        m_unsavedSince.start();
    const qint64 latest = m_latest - m_unsavedSince.elapsed();
    m_timer->start(int(std::clamp<qint64>(latest, 0, m_delay)));
}

void AutoSave::save()
{
    m_timer->stop();
    if (m_record.isUntouchedFresh()) {
        // Writes nothing, and nothing taken before may land after it.
        told(m_record.SaveUnlessUntouched());
        return;
    }
    Record::Snapshot snapshot = m_record.snapshot();
    {
        const std::lock_guard lock(m_mutex);
        // A snapshot still waiting is replaced, and its answer with it.
        if (!m_waiting)
            ++m_unanswered;
        m_waiting = std::move(snapshot);
        if (!m_writer.joinable())
            m_writer = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void AutoSave::stop()
{
    m_timer->stop();
}

void AutoSave::commandSaved(const Result &saved)
{
    m_failureShown = !saved.ok;
    if (saved)
        m_timer->stop();
}

void AutoSave::told(const Result &saved)
{
    const bool alreadyShown = std::exchange(m_failureShown, !saved.ok);
    if (!saved && !alreadyShown)
        m_prompts.error(saved.error + retryText);
}

void AutoSave::run()
{
    for (;;) {
        Record::Snapshot snapshot;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_waiting || m_ending; });
            if (m_ending)
                return;
            snapshot = std::move(*m_waiting);
            m_waiting.reset();
        }
#ifdef __GLIBC__
        // This thread allocates from a heap of its own: what the main
        // thread freed (the file it opened) goes back to the system first,
        // or the process would hold both at the peak of a large save.
        malloc_trim(0);
#endif
        const std::optional<Result> saved = m_record.saveSnapshot(snapshot);
        // Told on this object's thread, where the boxes are.
        QMetaObject::invokeMethod(
            this,
            [this, saved] {
                --m_unanswered;
                if (saved)
                    told(*saved);
            },
            Qt::QueuedConnection);
    }
}
