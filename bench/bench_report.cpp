// Builds the report of records of 10,000 and 100,000 entries (10 entries a
// version, Japanese text with line breaks, the default templates with every
// information placeholder in use) and prints the time to build the text and
// to convert it to the file's bytes, and the growth from one size to the next.
#include "AppInformation.h"
#include "BenchRecords.h"
#include "BuildReport.h"
#include "DateText.h"
#include "OutputTemplates.h"
#include "Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reads and writes more memory than any cache holds, so the next build starts
// as a report command does: with the record and the report not in cache.
void evictCaches()
{
    static std::vector<char> junk(96 * 1024 * 1024);
    for (size_t i = 0; i < junk.size(); i += 64)
        junk[i] = static_cast<char>(junk[i] + 1);
}

struct Timing
{
    double buildMs;
    double bytesMs;
    qsizetype bytes;
};

// The fastest of a few rounds, so a busy machine disturbs the figures less.
Timing measure(int entries, bool cold)
{
    const QDate day(2026, 12, 15);
    Record record(QStringLiteral("/nonexistent"), DateText(QLocale::c()), [day] { return day; });
    record.setAppName(QStringLiteral("ベンチ"));
    BenchRecords::fill(record, entries);
    OutputTemplates templates = OutputTemplates::defaults();
    templates.after = QStringLiteral("%INFO% %COMMENT% %COMPANY%\r\n%OTHER1% %OTHER2% %OTHER3%\r\n以上\r\n");
    const AppInformation info{QStringLiteral("開発者"),   QStringLiteral("説明"),
                              QStringLiteral("コメント"), QStringLiteral("会社"),
                              QStringLiteral("その他１"), QStringLiteral("その他２"),
                              QStringLiteral("その他３")};

    const int rounds = entries >= 100000 ? 3 : 10;
    std::vector<double> build;
    std::vector<double> bytes;
    qsizetype size = 0;
    for (int r = 0; r < rounds; ++r) {
        if (cold)
            evictCaches();
        QElapsedTimer t;
        t.start();
        const QString report =
            BuildReport(record.Versions(), record.AppName(), templates, info, record.dateText());
        build.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QByteArray out = ReportFile::bytes(report, [](const QString &) { return QString(); }).value;
        bytes.push_back(t.nsecsElapsed() / 1e6);
        if (out.isEmpty())
            qFatal("report not encodable");
        size = out.size();
    }
    return {*std::min_element(build.begin(), build.end()), *std::min_element(bytes.begin(), bytes.end()),
            size};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (bool cold : {false, true}) {
        std::printf(cold ? "caches emptied before each build (as a report command meets them):\n"
                         : "repeated builds (record and report stay in the caches as far as they fit):\n");
        std::printf("%10s %12s %12s %12s %12s\n", "entries", "report bytes", "build ms", "bytes ms",
                    "total ms");
        Timing previous{};
        for (int entries : {10000, 100000}) {
            const Timing t = measure(entries, cold);
            const double total = t.buildMs + t.bytesMs;
            std::printf("%10d %12lld %12.2f %12.2f %12.2f", entries, static_cast<long long>(t.bytes),
                        t.buildMs, t.bytesMs, total);
            if (previous.buildMs > 0)
                std::printf("   x%.1f against 10,000", total / (previous.buildMs + previous.bytesMs));
            std::printf("\n");
            previous = t;
        }
    }
    std::printf("goals: 10,000 entries under 30 ms; 100,000 no more than 12 times 10,000\n");
    return 0;
}
