#pragma once

#include "DateText.h"
#include "DiskSpace.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// Where the clock reads the time and the disk figures; tests pass their own.
struct ClockSources
{
    std::function<QDateTime()> now = [] {
        return QDateTime::currentDateTime();
    };
    std::function<DiskSpace()> disk = currentDirectorySpace;
    // The clock text of a moment; empty: the date text's clock.
    std::function<QString(const QDateTime &)> text;
};

// The clock of the bar and the main window's status bar, with the disk
// figures refreshed along with it. Everything shown changes only when the
// clock text does, so an idle tick costs one reading of the time.
class BarClock : public QObject
{
    Q_OBJECT

public:
    explicit BarClock(DateText dateText, ClockSources sources = {}, QObject *parent = nullptr);

    // Drives timer from now on: one shot armed for just after the next
    // whole second, rather than polling, so the shown second changes within
    // a few milliseconds of the real one while the program sleeps between.
    void attach(QTimer *timer);

    // One tick. True when the text changed and the outputs were refreshed.
    bool ClockTick();

    const QString &LastClock() const { return m_lastClock; }

Q_SIGNALS:
    // The new clock text (status panel 5 first, then the bar's clock).
    void clockChanged(const QString &text);
    // The new caption of the bar's disk display.
    void diskChanged(const QString &caption);

private:
    void rearm();

    DateText m_dateText;
    ClockSources m_sources;
    QString m_lastClock;
    QTimer *m_timer = nullptr;
};
