/*
 * Maps four environment variables to one of three ways to reach the screen; the decision reads
 * only the struct it is given, so any environment can be tried.
 */
#include "DisplayPlatform.h"

#include <QString>
#include <QtGlobal>

DisplayEnvironment DisplayEnvironment::fromProcess()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"),
            qgetenv("DISPLAY")};
}

DisplayPlatform displayPlatform(const DisplayEnvironment &env)
{
    // An explicit platform wins over every session check; a value of blanks counts as unset.
    if (!env.qpaPlatform.trimmed().isEmpty())
        return DisplayPlatform::AsChosen;
    // Either sign is enough, so a session type of "Wayland" counts even without a display name.
    const bool wayland =
        !env.waylandDisplay.isEmpty() || env.sessionType.trimmed().toLower() == QByteArrayLiteral("wayland");
    if (!wayland)
        return DisplayPlatform::AsChosen;
    return env.x11Display.isEmpty() ? DisplayPlatform::NoX11Server : DisplayPlatform::X11;
}

QString noX11ServerMessage()
{
    return QStringLiteral("Quillbar の実行には X11 か XWayland が必要です。\r\n"
                          "この Wayland のセッションには X サーバーがありません (DISPLAY が空です)。\r\n"
                          "XWayland を入れて有効にしてから、もう一度起動してください。");
}
