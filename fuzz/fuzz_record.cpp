// libFuzzer target: arbitrary bytes as a record file, read the way the
// program reads it: the profile parser, then the record loader, then a save
// of whatever was read and a parse of the file written.
#include "DateText.h"
#include "ProfileFile.h"
#include "Record.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_record";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QString dir = workDir().path();
    const QString path = dir + QStringLiteral("/f.mod");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    ProfileFile profile(path);
    profile.load();
    profile.value("version", "count", "1");
    profile.setValue("debug", "text0-0", "x");
    profile.bytes();

    Record record(dir, DateText(QLocale::c()), [] { return QDate(2026, 12, 15); });
    if (record.LoadRecord(QStringLiteral("f"))) {
        if (record.Versions().isEmpty() || record.Versions().first().Debugs.isEmpty())
            __builtin_trap(); // the invariant must hold after every load
        record.SaveRecord();
        // The save kept what the file held in the history beside it; a run
        // each would pile up there and slow every later save.
        QDir(dir + QStringLiteral("/.quillbar-history")).removeRecursively();
        ProfileFile written(path);
        written.load();
    }
    return 0;
}
