#include "AppBar.h"
#include "DisplayPlatform.h"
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

#include <cstdio>

namespace {

// Said on the terminal, and in a box where Qt can show one without X11.
int tellNoX11Server(int argc, char **argv)
{
    const QString message = noX11ServerMessage();
    std::fprintf(stderr, "%s\n",
                 qPrintable(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
        UiSetup::setUpJapaneseUi(app);
        WidgetPrompts(QStringLiteral("Quillbar")).error(message);
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const DisplayPlatform platform = displayPlatform(DisplayEnvironment::fromProcess());
    if (platform == DisplayPlatform::NoX11Server)
        return tellNoX11Server(argc, argv);
    // Only for this program: what it starts (a browser, a mailer) picks
    // its own platform.
    if (platform == DisplayPlatform::X11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (platform == DisplayPlatform::X11)
        qunsetenv("QT_QPA_PLATFORM");
    QApplication::setApplicationName(QStringLiteral("Quillbar"));
    // The drawn size the bar and the window manager show: a PNG, which Qt
    // reads itself, where the SVG would send it probing image plugins.
    QIcon icon;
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
    // bar, which asks for the end as "×" does. The record is saved while the
    // windows still stand; they are then destroyed in order below.
    const int code = app.exec();
    program.finish();
    return code;
}
