// Opening large record files in the main window: the time from the load to
// the memo painted, and the peak memory of the process, for
//   line:  one entry whose text is a 10 MB line without a blank,
//   kana:  the same in kana, two bytes each,
//   lines: one entry of 2 million short lines, 10 MB in the file,
//   blank: a 50 MB file of nothing but blank lines.
// Each case runs three times, each in a process of its own so that the peak
// is that case's alone. `bench_open NAME FOLDER` opens FOLDER/NAME.mod once.
#include "DateText.h"
#include "MainForm.h"
#include "ProcStatus.h"
#include "Prompts.h"
#include "Record.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qsizetype lineBytes = 10 * 1024 * 1024;
constexpr qsizetype blankBytes = 50 * 1024 * 1024;

// Nothing asks the user anything while a file opens.
class NoPrompts : public Prompts
{
public:
    void notice(const QString &) override {}
    void error(const QString &) override {}
    Answer warningYesNo(const QString &) override { return Answer::No; }
    Answer warningYesCancel(const QString &) override { return Answer::Cancel; }
    Answer confirmYesNo(const QString &) override { return Answer::No; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

QByteArray fileFor(const QString &kind)
{
    if (kind == QLatin1String("blank")) {
        QByteArray out;
        out.reserve(blankBytes);
        while (out.size() < blankBytes)
            out.append("\r\n");
        return out;
    }
    QByteArray line(lineBytes, 'x');
    if (kind == QLatin1String("kana"))
        line = QByteArray("\x82\xa0").repeated(lineBytes / 2);
    else if (kind == QLatin1String("lines"))
        line = QByteArray("ab%N%").repeated(lineBytes / 5);
    return QByteArrayLiteral("[version]\r\ncount=1\r\nname0=1.0.0.0\r\ndate0=2026/12/16\r\n"
                             "[debug]\r\ncount0=1\r\ntext0-0=") +
           line + QByteArrayLiteral("\r\ndate0-0=2026/12/16\r\n");
}

int runOne(QApplication &app, const QString &name, const QString &dir)
{
    const QString kind = name.section(QLatin1Char('-'), 0, 0);
    const qint64 fileBytes = QFileInfo(dir + QLatin1Char('/') + name + QStringLiteral(".mod")).size();
    Record record(dir, DateText(QLocale::c()));
    NoPrompts prompts;
    TMainBody window(record, prompts);
    window.show();
    app.processEvents();
    const long before = ProcStatus::kb("VmHWM");

    QElapsedTimer t;
    t.start();
    if (!record.LoadRecord(name))
        qFatal("load refused");
    window.Document->repaint();
    app.processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    const double peak = ProcStatus::kb("VmHWM") / 1024.0;

    // One key typed at the end of the text, until the entry holds it.
    window.Document->moveCursor(QTextCursor::End);
    t.restart();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("z"));
    QApplication::sendEvent(window.Document, &key);
    window.Document->repaint();
    app.processEvents();
    const double keyMs = t.nsecsElapsed() / 1e6;
    const TDebug *entry = record.Versions().isEmpty() || record.Versions()[0].Debugs.isEmpty()
                              ? nullptr
                              : &record.Versions()[0].Debugs[0];
    if (entry && !entry->Text.endsWith(QLatin1Char('z')))
        qFatal("the key did not reach the entry");

    const qsizetype shown = window.Document->text().size() - (entry ? 1 : 0);
    std::printf("%-6s %10lld %10.0f %10.1f %10.1f %10lld %10.1f\n", qPrintable(kind),
                static_cast<long long>(fileBytes), ms, before / 1024.0, peak, static_cast<long long>(shown),
                keyMs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2)
        return runOne(app, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));

    // The files are made here, so no run counts their making in its peak.
    QTemporaryDir dir;
    for (const char *kind : {"line", "kana", "lines", "blank"}) {
        QFile file(dir.filePath(QString::fromLatin1(kind) + QStringLiteral(".mod")));
        if (!file.open(QIODevice::WriteOnly) || file.write(fileFor(QString::fromLatin1(kind))) < 0)
            qFatal("cannot write the files");
    }

    std::printf("%-6s %10s %10s %10s %10s %10s %10s\n", "case", "file bytes", "open ms", "MiB before",
                "peak MiB", "memo chars", "key ms");
    std::fflush(stdout);
    for (const char *kind : {"line", "kana", "lines", "blank"}) {
        for (int run = 0; run < 3; ++run) {
            // The window saves the record at its end: each run opens a copy.
            const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(kind)).arg(run);
            if (!QFile::copy(dir.filePath(QString::fromLatin1(kind) + QStringLiteral(".mod")),
                             dir.filePath(name + QStringLiteral(".mod"))))
                qFatal("cannot copy the file");
            QProcess one;
            one.setProcessChannelMode(QProcess::ForwardedChannels);
            one.start(QCoreApplication::applicationFilePath(), {name, dir.path()});
            if (!one.waitForFinished(-1) || one.exitCode() != 0)
                qFatal("a run failed");
        }
    }
    return 0;
}
