// The floor the program's start and memory are measured against: the least a
// Qt Widgets program needs for the same sight, a frameless 32-pixel strip
// across the top of the screen, blue, with a clock that changes each second.
// No fonts asked for, no icon, no other window.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel strip(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    strip.setAlignment(Qt::AlignCenter);
    QPalette pal = strip.palette();
    pal.setColor(QPalette::Window, Qt::blue);
    pal.setColor(QPalette::WindowText, Qt::white);
    strip.setPalette(pal);
    strip.setAutoFillBackground(true);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    strip.setGeometry(screen.x(), screen.y(), screen.width(), 32);

    const auto tick = [&strip] {
        strip.setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd H:mm:ss")));
    };
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &strip, tick);
    tick();
    clock.start(1000);
    strip.show();
    return app.exec();
}
