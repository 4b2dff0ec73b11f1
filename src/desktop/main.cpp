#include "EndOnSignals.h"
#include "KeepOffTaskbar.h"
#include "Program.h"
#include "UiSetup.h"
#include "X11AppBar.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbar"));
    QIcon icon(QStringLiteral(":/icons/quillbar.svg"));
    icon.addFile(QStringLiteral(":/icons/quillbar-32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);
    // Every window is a tool window; the program ends only when asked to.
    QApplication::setQuitOnLastWindowClosed(false);
    UiSetup::setUpJapaneseUi(app);

    EndOnSignals signalEnd;
    QObject::connect(&signalEnd, &EndOnSignals::endRequested, &app, &QCoreApplication::quit);

    const std::unique_ptr<AppBar> appBar = makeAppBar();
    KeepOffTaskbar keepOff(*appBar);

    Program program(QCoreApplication::applicationDirPath(), *appBar);
    QObject::connect(&program, &Program::terminateRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    program.start(QGuiApplication::primaryScreen());

    // The end of the desktop session arrives as a quit too, so the windows
    // are destroyed in order below and the record is saved.
    return app.exec();
}
