/*
 * Gives the tests their file, folder and typing helpers, and a one-line text form of version
 * records to compare. The functions share no state in memory, but lockFolder changes the folder on
 * disk, and unlockFolder has to follow before files can be added or removed there again.
 */
#include "TestSupport.h"

#include "Record.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace TestSupport {

QString dataDir()
{
    return QStringLiteral(QB_TEST_DATA);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
}

bool lockFolder(const QString &folder)
{
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Permission bits do not stop a superuser, so trying to create a file shows whether they took
    // hold.
    const QString probe = folder + QStringLiteral("/probe");
    if (!QFile(probe).open(QIODevice::WriteOnly))
        return true;
    // The probe has to go before the immutable flag is set, as nothing can be deleted from the
    // folder afterwards.
    QFile::remove(probe);
    return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0 &&
           !QFile(probe).open(QIODevice::WriteOnly);
}

void unlockFolder(const QString &folder)
{
    // The flag comes off first, since an immutable folder also refuses a change of permissions.
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString summary(const QList<TVersion> &versions)
{
    QStringList out;
    for (const TVersion &v : versions) {
        QStringList entries;
        for (const TDebug &d : v.Debugs)
            entries << d.Text + QLatin1Char('@') + d.Date.toString(Qt::ISODate);
        out << v.Name + QLatin1Char('@') + v.Date.toString(Qt::ISODate) + QLatin1Char('[') +
                   entries.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return out.join(QStringLiteral(" | "));
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace TestSupport
