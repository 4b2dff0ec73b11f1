// Saves and loads records of 1,000, 10,000 and 100,000 entries (10 entries a
// version, 100-200 bytes of Japanese text with line breaks each) and prints
// the time per operation, the growth from one size to the next, and beside
// them the floor: a one-pass writer and reader of the same bytes, measured
// in the same run, with the program's time as a multiple of it. Then the
// save by itself after a change: over the record's own file, which is read
// and compared with what was last written before it is replaced. Last, the
// save by itself as the program runs it: its cost on the main thread (the
// snapshot handed over, then the first change after it, which copies what
// the change touches while the writing thread still holds the snapshot),
// beside the time the write takes on its own thread.
//
// The save by itself of 10,000 entries (1.1 MB), measured 2026-12-16 on the
// shared 2-core machine at a load average under 1, best of 9 rounds, three
// runs: 7.5, 6.9 and 7.1 ms. Its cost on the main thread since it is
// written on a thread of its own, measured 2027-01-04 at a load average
// about 2, three runs: 0.020, 0.019 and 0.020 ms at 10,000 entries, 0.365,
// 0.400 and 0.347 ms at 100,000 (the write itself 108-115 ms there).
#include "AutoSave.h"
#include "BenchRecords.h"
#include "DateText.h"
#include "Prompts.h"
#include "Record.h"
#include "RecordFloor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

struct Timing
{
    double saveMs;
    double loadMs;
    qint64 bytes;
    double floorSaveMs;
    double floorLoadMs;
    bool sameBytes;
};

RecordFloor::Day day(QDate date)
{
    return {date.year(), date.month(), date.day()};
}

std::vector<RecordFloor::Version> floorRecord(const Record &record)
{
    std::vector<RecordFloor::Version> out;
    for (const TVersion &v : record.Versions()) {
        RecordFloor::Version fv{v.Name.toStdU16String(), day(v.Date), {}};
        for (const TDebug &d : v.Debugs)
            fv.entries.push_back({d.Text.toStdU16String(), day(d.Date)});
        out.push_back(std::move(fv));
    }
    return out;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Timing measure(const QString &dir, int entries)
{
    const QDate day(2026, 12, 15);
    Record record(dir, DateText(QLocale::c()), [day] { return day; });
    record.setAppName(QStringLiteral("bench%1").arg(entries));
    BenchRecords::fill(record, entries);
    QFile::remove(record.recordPath());

    // The best of several rounds: other work on the machine only ever adds.
    const int rounds = entries >= 100000 ? 5 : 15;
    const std::vector<RecordFloor::Version> floorVersions = floorRecord(record);
    const QString floorPath = dir + QStringLiteral("/floor%1.mod").arg(entries);
    const std::string floorFile = QFile::encodeName(floorPath).toStdString();
    double save = 1e300;
    double load = 1e300;
    double floorSave = 1e300;
    double floorLoad = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // Each round measures the floor first, then the program, so both
        // meet the same state of the machine.
        QFile::remove(floorPath);
        QElapsedTimer f;
        f.start();
        if (!RecordFloor::save(floorVersions, floorFile))
            qFatal("floor save failed");
        floorSave = std::min(floorSave, f.nsecsElapsed() / 1e6);
        std::vector<RecordFloor::Version> read;
        f.restart();
        if (!RecordFloor::load(floorFile, read) || read.size() != floorVersions.size())
            qFatal("floor load failed");
        floorLoad = std::min(floorLoad, f.nsecsElapsed() / 1e6);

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
    }
    return {save,      load,      QFile(record.recordPath()).size(),
            floorSave, floorLoad, contents(record.recordPath()) == contents(floorPath)};
}

// The save by itself: one entry changed, then written over the file.
double resaveMs(const QString &dir, int entries)
{
    const QDate day(2026, 12, 15);
    Record record(dir, DateText(QLocale::c()), [day] { return day; });
    record.setAppName(QStringLiteral("resave%1").arg(entries));
    BenchRecords::fill(record, entries);
    if (!record.SaveRecord())
        qFatal("save failed");
    double best = 1e300;
    for (int r = 0; r < (entries >= 100000 ? 3 : 9); ++r) {
        record.SetDebugText(0, 0, BenchRecords::entryText(r + 1));
        QElapsedTimer t;
        t.start();
        if (!record.SaveRecord())
            qFatal("resave failed");
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Nothing is asked while the benchmark saves; a failure ends it.
class NoPrompts : public Prompts
{
public:
    void notice(const QString &) override {}
    void error(const QString &message) override { qFatal("%s", qPrintable(message)); }
    Answer warningYesNo(const QString &) override { return Answer::No; }
    Answer warningYesCancel(const QString &) override { return Answer::Cancel; }
    Answer confirmYesNo(const QString &) override { return Answer::No; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

struct AutoSaveTiming
{
    double handOverMs; // the save by itself on the main thread
    double editMs;     // the first change after it, the write under way
    double writeMs;    // until the write has told the main thread
};

// The save by itself after a change, as the program runs it.
AutoSaveTiming autoSaveMs(const QString &dir, int entries)
{
    const QDate day(2026, 12, 15);
    Record record(dir, DateText(QLocale::c()), [day] { return day; });
    record.setAppName(QStringLiteral("auto%1").arg(entries));
    BenchRecords::fill(record, entries);
    if (!record.SaveRecord())
        qFatal("save failed");
    NoPrompts prompts;
    AutoSave autoSave(record, prompts);
    AutoSaveTiming best{1e300, 1e300, 1e300};
    const int last = int(record.Versions().size()) - 1;
    for (int r = 0; r < (entries >= 100000 ? 5 : 15); ++r) {
        record.SetDebugText(0, 0, BenchRecords::entryText(r + 1));
        QElapsedTimer t;
        t.start();
        autoSave.save();
        const double handOver = t.nsecsElapsed() / 1e6;
        t.restart();
        // The last version, far from the one just changed: the change copies
        // the list of versions, shared with the snapshot.
        record.SetDebugText(last, 0, BenchRecords::entryText(r + 2));
        const double edit = t.nsecsElapsed() / 1e6;
        QElapsedTimer write;
        write.start();
        for (int n = 0; n < 100000 && autoSave.isBusy(); ++n) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(100);
        }
        if (autoSave.isBusy())
            qFatal("the save by itself did not end");
        best = {std::min(best.handOverMs, handOver), std::min(best.editMs, edit),
                std::min(best.writeMs, write.nsecsElapsed() / 1e6)};
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%8s %10s %9s %9s %11s %11s %10s %10s\n", "entries", "file bytes", "save ms", "load ms",
                "floor save", "floor load", "save/floor", "load/floor");
    Timing previous{};
    bool same = true;
    // Sizes may be given on the command line, to profile one of them.
    QList<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000, 100000};
    for (int entries : sizes) {
        const Timing t = measure(dir.path(), entries);
        std::printf("%8d %10lld %9.2f %9.2f %11.2f %11.2f %9.2fx %9.2fx", entries,
                    static_cast<long long>(t.bytes), t.saveMs, t.loadMs, t.floorSaveMs, t.floorLoadMs,
                    t.saveMs / t.floorSaveMs, t.loadMs / t.floorLoadMs);
        if (previous.saveMs > 0)
            std::printf("   x%.1f save, x%.1f load against a tenth of the size", t.saveMs / previous.saveMs,
                        t.loadMs / previous.loadMs);
        std::printf("\n");
        same = same && t.sameBytes;
        previous = t;
    }
    std::printf("floor and program wrote %s\n", same ? "the same bytes" : "DIFFERENT bytes");
    std::printf("\n%8s %12s\n", "entries", "resave ms");
    for (int entries : sizes)
        std::printf("%8d %12.2f\n", entries, resaveMs(dir.path(), entries));
    std::printf("\n%8s %15s %15s %15s %15s\n", "entries", "main thread ms", "of it: hand-over",
                "first change", "write ms");
    for (int entries : sizes) {
        const AutoSaveTiming t = autoSaveMs(dir.path(), entries);
        std::printf("%8d %15.3f %15.3f %15.3f %15.2f\n", entries, t.handOverMs + t.editMs, t.handOverMs,
                    t.editMs, t.writeMs);
    }
    std::printf(
        "goals: save/floor and load/floor within 2x; 100,000 no more than 12 times 10,000; the save by "
        "itself under one frame (16 ms) on the main thread\n");
    return 0;
}
