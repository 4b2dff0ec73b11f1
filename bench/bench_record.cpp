// Saves and loads records of 1,000, 10,000 and 100,000 entries (10 entries a
// version, 100-200 bytes of Japanese text with line breaks each) and prints
// the time per operation and the growth from one size to the next. "resave"
// is the save by itself after a change: over the record's own file, which is
// read and compared with what was last written before it is replaced.
//
// Measured 2026-12-16 on the shared 2-core machine under load (load average
// about 5), 10,000 entries (1.1 MB), best of 9 rounds, three runs:
//   save 91.3 / 63.2 / 62.0 ms, resave 92.6 / 47.8 / 47.5 ms,
//   load 69.3 / 62.3 / 41.9 ms (an earlier run before the comparison with
//   the remembered file: save 55.8 ms, load 40.1 ms).
#include "BenchRecords.h"
#include "DateText.h"
#include "Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Timing
{
    double saveMs;
    double resaveMs;
    double loadMs;
    qint64 bytes;
};

Timing measure(const QString &dir, int entries)
{
    const QDate day(2026, 12, 15);
    Record record(dir, DateText(QLocale::c()), [day] { return day; });
    record.setAppName(QStringLiteral("bench%1").arg(entries));
    BenchRecords::fill(record, entries);
    QFile::remove(record.recordPath());

    // The best of several rounds: other work on the machine only ever adds.
    const int rounds = entries >= 100000 ? 3 : 9;
    double save = 1e300;
    double resave = 1e300;
    double load = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QFile::remove(record.recordPath());
        QElapsedTimer t;
        t.start();
        if (!record.SaveRecord())
            qFatal("save failed");
        save = std::min(save, t.nsecsElapsed() / 1e6);
        t.restart();
        if (!record.LoadRecord(record.AppName()))
            qFatal("load failed");
        load = std::min(load, t.nsecsElapsed() / 1e6);
        record.SetDebugText(0, 0, BenchRecords::entryText(r + 1));
        t.restart();
        if (!record.SaveRecord())
            qFatal("resave failed");
        resave = std::min(resave, t.nsecsElapsed() / 1e6);
    }
    return {save, resave, load, QFile(record.recordPath()).size()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%10s %12s %12s %12s %12s\n", "entries", "file bytes", "save ms", "resave ms", "load ms");
    Timing previous{};
    for (int entries : {1000, 10000, 100000}) {
        const Timing t = measure(dir.path(), entries);
        std::printf("%10d %12lld %12.2f %12.2f %12.2f", entries, static_cast<long long>(t.bytes), t.saveMs,
                    t.resaveMs, t.loadMs);
        if (previous.saveMs > 0)
            std::printf("   x%.1f save, x%.1f load against a tenth of the size", t.saveMs / previous.saveMs,
                        t.loadMs / previous.loadMs);
        std::printf("\n");
        previous = t;
    }
    std::printf("goals: 10,000 entries under 30 ms each way; 100,000 no more than 12 times 10,000\n");
    return 0;
}
