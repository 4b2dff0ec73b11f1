#include "TestSupport.h"

#include "Record.h"

#include <QFile>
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

} // namespace TestSupport
