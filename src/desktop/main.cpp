#include "AppBar.h"
#include "EndOnSignals.h"
#include "KeepOffTaskbar.h"
#include "Program.h"
#include "SaveOnAbruptExit.h"
#include "SingleInstance.h"
#include "TitleBar.h"
#include "UiSetup.h"
#include "WidgetPrompts.h"

#include <QApplication>
#include <QDir>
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

    // A second copy in this folder would save over the first one's record:
    // it shows the running one's main window instead.
    SingleInstance single(QCoreApplication::applicationDirPath());
    switch (single.start()) {
    case SingleInstance::Start::Run:
        break;
    case SingleInstance::Start::Shown:
        return 0;
    case SingleInstance::Start::Refused:
        WidgetPrompts(QApplication::applicationName()).error(single.refusal());
        return 1;
    }

    // exit(), not quit(): quit() first asks every window to close, and the
    // bar answers a close by asking for the end, so the two would go round.
    const auto end = [] {
        QCoreApplication::exit(0);
    };
    EndOnSignals signalEnd;
    QObject::connect(&signalEnd, &EndOnSignals::endRequested, &app, end);

    const std::unique_ptr<AppBar> appBar = makeAppBar();
    KeepOffTaskbar keepOff(*appBar);

    Program program(QCoreApplication::applicationDirPath(), *appBar);
    QObject::connect(&program, &Program::terminateRequested, &app, end, Qt::QueuedConnection);
    program.start(QGuiApplication::primaryScreen());
    QObject::connect(&single, &SingleInstance::showRequested, program.TitleBar(), &TTitleBar::OpenClick);
    SaveOnAbruptExit abruptEnd([&program] { program.saveAtAbruptEnd(); });

    // The end of the desktop session arrives as a quit, which closes the
    // bar, which asks for the end as "×" does: the windows are then destroyed
    // in order below and the record is saved.
    return app.exec();
}
