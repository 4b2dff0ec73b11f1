// Opening large record files in the main window: the time from the load to
// the memo painted, the peak memory of the process, and the time of a key
// typed at the end of the text until the entry holds it and the memo is
// painted (the first key, and the median and the slowest of the next 20),
// and the peak again once the save by itself has written those keys, for
//   line:  one entry whose text is a 10 MB line without a blank,
//   kana:  the same in kana, two bytes each,
//   lines: one entry of 2 million short lines, 10 MB in the file,
//   blank: a 50 MB file of nothing but blank lines.
// Then the time to show a preview whose report is one line of 1,000,000
// characters, from the call until the box is painted.
// Each case runs three times, each in a process of its own so that the peak
// is that case's alone. `bench_open NAME FOLDER` opens FOLDER/NAME.mod once.
#include "AutoSave.h"
#include "DateText.h"
#include "MainForm.h"
#include "ProcStatus.h"
#include "Prompts.h"
#include "Record.h"
#include "WidgetPrompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>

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

// The peak of the process once the save by itself has written the keys
// typed into the record's file, in MiB.
double peakAfterAutoSave(QApplication &app, TMainBody &window, const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    window.autoSave();
    // Written on a thread of its own: done once it has told the window.
    for (int n = 0; n < 6000 && window.autoSaver()->isBusy(); ++n) {
        app.processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    if (QFileInfo(path).size() == size)
        qFatal("the save by itself did not write the keys");
    return ProcStatus::kb("VmHWM") / 1024.0;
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

    // Keys typed at the end of the text, each until the entry holds it.
    window.Document->moveCursor(QTextCursor::End);
    const TDebug *entry = record.Versions().isEmpty() || record.Versions()[0].Debugs.isEmpty()
                              ? nullptr
                              : &record.Versions()[0].Debugs[0];
    QList<double> keyMs;
    for (int n = 0; n < 21; ++n) {
        t.restart();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("z"));
        QApplication::sendEvent(window.Document, &key);
        window.Document->repaint();
        app.processEvents();
        keyMs.append(t.nsecsElapsed() / 1e6);
        if (entry && !entry->Text.endsWith(QString(n + 1, QLatin1Char('z'))))
            qFatal("the key did not reach the entry");
    }
    const double firstKey = keyMs.takeFirst();
    std::sort(keyMs.begin(), keyMs.end());

    const qsizetype shown = window.Document->textLength() - (entry ? keyMs.size() + 1 : 0);
    const double savedPeak =
        peakAfterAutoSave(app, window, dir + QLatin1Char('/') + name + QStringLiteral(".mod"));
    std::printf("%-6s %10lld %10.0f %10.1f %10.1f %10lld %8.1f %8.1f %8.1f %10.1f\n", qPrintable(kind),
                static_cast<long long>(fileBytes), ms, before / 1024.0, peak, static_cast<long long>(shown),
                firstKey, keyMs.at(keyMs.size() / 2), keyMs.last(), savedPeak);
    return 0;
}

// The preview of a report of one line of 1,000,000 characters, from the
// call until its box is painted.
int runPreview()
{
    const QString line = QStringLiteral("ログ0123456789abcdef").repeated(1000000 / 18 + 1).left(1000000);
    WidgetPrompts prompts(QStringLiteral("Quillbar"), nullptr);
    QElapsedTimer t;
    double ms = 0;
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            qFatal("no preview box");
        box->repaint();
        ms = t.nsecsElapsed() / 1e6;
        box->close();
    });
    t.start();
    prompts.notice(line);
    std::printf("preview of a line of %lld characters: %.0f ms\n", static_cast<long long>(line.size()), ms);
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
    if (argc > 1 && qstrcmp(argv[1], "preview") == 0)
        return runPreview();

    // The files are made here, so no run counts their making in its peak.
    QTemporaryDir dir;
    for (const char *kind : {"line", "kana", "lines", "blank"}) {
        QFile file(dir.filePath(QString::fromLatin1(kind) + QStringLiteral(".mod")));
        if (!file.open(QIODevice::WriteOnly) || file.write(fileFor(QString::fromLatin1(kind))) < 0)
            qFatal("cannot write the files");
    }

    std::printf("%-6s %10s %10s %10s %10s %10s %8s %8s %8s %10s\n", "case", "file bytes", "open ms",
                "MiB before", "peak MiB", "memo chars", "key 1 ms", "median", "slowest", "saved MiB");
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
    for (int run = 0; run < 3; ++run) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("preview")});
        if (!one.waitForFinished(-1) || one.exitCode() != 0)
            qFatal("a preview failed");
    }
    return 0;
}
