#include "XdgAutostart.h"

#include "AtomicFile.h"
#include "NativePath.h"
#include "PlatformStartup.h"
#include "ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

const QString kEntryName = QStringLiteral("Quillbar.desktop");

// Quoting of an Exec argument by the desktop entry rules: inside double
// quotes, '"', '`', '$' and '\' take a backslash; in the file every
// backslash is then escaped once more as a string value.
QString quoteExecArgument(const QString &arg)
{
    QString quoted;
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A line break or tab would end or break the line of the entry.
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    quoted.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

XdgAutostart::XdgAutostart(QString programPath, QString autostartDir)
    : m_programPath(std::move(programPath)), m_dir(std::move(autostartDir))
{}

QString XdgAutostart::userAutostartDir()
{
    // The base directory rules ignore a relative path here.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/autostart");
}

QString XdgAutostart::entryPath() const
{
    return m_dir + QLatin1Char('/') + kEntryName;
}

QString XdgAutostart::storeDescription() const
{
    return QStringLiteral("自動起動エントリ %1 を使用します。").arg(nativePath(entryPath()));
}

QByteArray XdgAutostart::entryText(const QString &programPath)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Quillbar\n");
    text += QStringLiteral("Comment=デバッグの記録\n");
    text += QStringLiteral("Exec=") + quoteExecArgument(programPath) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

Result XdgAutostart::add()
{
    if (!QDir().mkpath(m_dir))
        return Result::cannotWrite(QStringLiteral("%1 を作成できません").arg(nativePath(m_dir)));
    return AtomicFile::write(entryPath(), entryText(m_programPath), ProfileFile::cannotWrite(entryPath()));
}

bool XdgAutostart::remove()
{
    return QFile::remove(entryPath());
}

std::unique_ptr<StartupRegistration> makeStartupRegistration()
{
    return std::make_unique<XdgAutostart>(QCoreApplication::applicationFilePath(),
                                          XdgAutostart::userAutostartDir());
}
