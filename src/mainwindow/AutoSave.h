#pragma once

#include "Record.h"

#include <QElapsedTimer>
#include <QObject>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class Prompts;
class QTimer;
struct Result;

// The save that no command asks for: a fixed time after the first change
// the file does not hold yet, the record's snapshot is taken here and
// written on a thread of its own, so that the user's typing never waits for
// the disk. One write at a time; a snapshot still waiting gives way to a
// newer one. A failure is said once, on this object's thread, until a save
// succeeds again.
class AutoSave : public QObject
{
    Q_OBJECT

public:
    AutoSave(Record &record, Prompts &prompts, QObject *parent = nullptr);
    // A snapshot still waiting is dropped (the save at the end takes its
    // place); the write under way ends first.
    ~AutoSave() override;

    // The save runs this long after the last change of the record, but no
    // later than latestMs after the first one still waiting.
    void setDelays(int afterLastChangeMs, int latestMs);
    QTimer *timer() const { return m_timer; }

    // Takes the snapshot now and has it written, unless the record is an
    // untouched fresh one.
    void save();
    // A save a command asked for has taken the waiting one's place; its
    // result counts as the last one said.
    void stop();
    void commandSaved(const Result &saved);
    // True while a snapshot waits, is written, or its result is not yet told.
    bool isBusy() const { return m_unanswered > 0; }

private:
    void schedule();
    void told(const Result &saved);
    void run();

    Record &m_record;
    Prompts &m_prompts;
    QTimer *m_timer;
    int m_delay;
    int m_latest;
    QElapsedTimer m_unsavedSince; // the first change the file does not hold yet
    bool m_failureShown = false;
    int m_unanswered = 0; // snapshots handed over whose result has not come back

    // Shared with the writing thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Record::Snapshot> m_waiting;
    bool m_ending = false;
    std::thread m_writer; // started at the first save
};
