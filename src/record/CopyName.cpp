/*
 * Shortens a record's name once, leaving room for the longest suffix, then tries numbered paths
 * until the caller's test accepts one.
 */
#include "CopyName.h"

#include "AtomicFile.h"
#include "Cp932.h"

#include <QDir>

namespace CopyName {

QString cutToBytes(QString name, qsizetype maxBytes)
{
    // A surrogate pair is cut whole, as half of one is no character.
    while (!name.isEmpty() && (name.toUtf8().size() > maxBytes || Cp932::encode(name).size() > maxBytes))
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return name;
}

QString firstPath(const QString &folder, const QString &name, QLatin1String open, const QString &stamp,
                  QLatin1String close, const std::function<bool(const QString &)> &takes)
{
    // A counter takes up to six bytes.
    const QString base =
        cutToBytes(name, AtomicFile::maxFileNameBytes - open.size() - stamp.size() - 6 - close.size() - 4);
    QString candidate;
    // An empty candidate has not been built yet, so takes is first asked about the plain name; a
    // refusal gives "-2", then "-3".
    for (int n = 1; candidate.isEmpty() || !takes(candidate); ++n)
        candidate =
            QDir(folder).filePath(base + open + stamp + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) +
                                  close + QStringLiteral(".mod"));
    return candidate;
}

} // namespace CopyName
