// How late the shown second is: for every change of the clock text, the
// time between the wall clock's new second and the tick that showed it.
// Also the ticks per second it took.
#include "BarClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;

    int ticks = 0;
    ClockSources sources;
    sources.now = [&ticks] {
        ++ticks;
        return QDateTime::currentDateTime();
    };
    sources.disk = [] {
        return DiskSpace{};
    };
    BarClock clock(DateText(QLocale(QLocale::Japanese, QLocale::Japan)), sources);

    std::vector<int> lateMs;
    QObject::connect(&clock, &BarClock::clockChanged, &app, [&] {
        lateMs.push_back(int(QDateTime::currentMSecsSinceEpoch() % 1000));
        if (int(lateMs.size()) > seconds)
            app.quit();
    });
    QTimer timer;
    clock.attach(&timer);
    app.exec();

    // The first change only replaces the initial text.
    lateMs.erase(lateMs.begin());
    const double average = std::accumulate(lateMs.begin(), lateMs.end(), 0.0) / double(lateMs.size());
    std::printf(
        "clock: %zu seconds shown, late by %.1f ms on average, %d ms at most; %.1f readings of the time "
        "per second\n",
        lateMs.size(), average, *std::max_element(lateMs.begin(), lateMs.end()),
        double(ticks) / double(lateMs.size() + 1));
    return 0;
}
