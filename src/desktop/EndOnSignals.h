#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program the normal way, through the
// message loop, so the windows are destroyed in order and the record is
// saved. One object per process; the handlers go back to the default when
// it is destroyed.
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
    QSocketNotifier *m_notifier = nullptr;
};
