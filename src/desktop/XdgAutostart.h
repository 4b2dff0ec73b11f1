#pragma once

#include "StartupRegistration.h"

#include <QString>

// Start at logon through an XDG autostart entry "Quillbar.desktop" in the
// user's autostart folder ($XDG_CONFIG_HOME/autostart, by default
// ~/.config/autostart). The entry's existence is the registration.
class XdgAutostart : public StartupRegistration
{
public:
    // programPath: the running program's full path. autostartDir: the
    // folder of the entries (tests pass a temporary one).
    XdgAutostart(QString programPath, QString autostartDir);

    // The user's autostart folder as the XDG base directory rules give it.
    static QString userAutostartDir();

    QString entryPath() const;
    QString storeDescription() const override;
    Result add() override;
    bool remove() override;

    // The entry's text for a program path; Exec quotes the path so that a
    // path with blanks or special characters starts.
    static QByteArray entryText(const QString &programPath);

private:
    QString m_programPath;
    QString m_dir;
};
