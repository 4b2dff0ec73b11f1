#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program the normal way, through the
// message loop, so the windows are destroyed in order and the record is
// saved; one that was ignored at start stays ignored. One object per
// process; the dispositions found at start come back when it is destroyed.
class EndOnSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndOnSignals(QObject *parent = nullptr);
    ~EndOnSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Emitted in the message loop, never inside the signal handler.
    void endRequested(int signalNumber);

private:
    void readPending();

    int m_fds[2] = {-1, -1};
    // SIGTERM, SIGINT, SIGHUP as they were.
    struct sigaction m_previous[3] = {};
    QSocketNotifier *m_notifier = nullptr;
};
