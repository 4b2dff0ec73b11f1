// How the shown clock follows the wall clock. For every change of the clock
// text: the second it shows against the one shown before (a second skipped
// or shown again is a fault: the goal is none), and how late it came after
// the wall clock entered that second. Also the ticks per second it took.
//
//   bench_clock [SECONDS]
//
// The exit status is 1 when a second was skipped or repeated.
#include "BarClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// The moment a clock text shows: its date, and its time when it has one.
std::optional<QDateTime> shownMoment(const DateText &dateText, const QString &text)
{
    const QString datePart = text.section(QLatin1Char(' '), 0, 0);
    const QString timePart = text.section(QLatin1Char(' '), 1);
    const std::optional<QDate> date = dateText.parse(datePart);
    const QTime time = timePart.isEmpty() ? QTime(0, 0) : QTime::fromString(timePart, dateText.timeFormat());
    if (!date || !time.isValid())
        return std::nullopt;
    return QDateTime(*date, time);
}

} // namespace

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
    const DateText dateText(QLocale(QLocale::Japanese, QLocale::Japan));
    BarClock clock(dateText, sources);

    std::vector<qint64> lateMs;
    int skipped = 0;
    int repeated = 0;
    std::optional<QDateTime> previous;
    QObject::connect(&clock, &BarClock::clockChanged, &app, [&](const QString &text) {
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        const std::optional<QDateTime> shown = shownMoment(dateText, text);
        if (!shown) {
            std::fprintf(stderr, "clock: cannot read the clock text \"%s\"\n", qPrintable(text));
            app.exit(2);
            return;
        }
        // The first change only replaces the initial text.
        if (previous) {
            const qint64 step = previous->secsTo(*shown);
            if (step > 1)
                skipped += int(step - 1);
            else if (step < 1)
                ++repeated;
            lateMs.push_back(nowMs - shown->toMSecsSinceEpoch());
        }
        previous = shown;
        if (int(lateMs.size()) >= seconds)
            app.quit();
    });
    QTimer timer;
    clock.attach(&timer);
    if (const int status = app.exec())
        return status;

    const double average = std::accumulate(lateMs.begin(), lateMs.end(), 0.0) / double(lateMs.size());
    std::printf(
        "clock: %zu changes shown, late by %.1f ms on average, %lld ms at most; %d seconds skipped, %d "
        "repeated (goal: none); %.1f readings of the time per second\n",
        lateMs.size(), average, static_cast<long long>(*std::max_element(lateMs.begin(), lateMs.end())),
        skipped, repeated, double(ticks) / double(lateMs.size() + 1));
    return skipped == 0 && repeated == 0 ? 0 : 1;
}
