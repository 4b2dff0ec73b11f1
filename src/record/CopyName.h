#pragma once

#include <QLatin1String>
#include <QString>

#include <functional>

// The names of the copies of a record beside it (a change made elsewhere, a
// rescue copy, an old state brought back): each one a record that can be
// opened, saved and copied again.
namespace CopyName {

// name without as many characters at its end as it takes to fit maxBytes in
// the file system's encoding and in code page 932.
QString cutToBytes(QString name, qsizetype maxBytes);

// The first path in folder that takes is true for: the name, then stamp
// between open and close, a counter from the second try on, and ".mod". The
// name gives way so the file name always fits.
QString firstPath(const QString &folder, const QString &name, QLatin1String open, const QString &stamp,
                  QLatin1String close, const std::function<bool(const QString &)> &takes);

} // namespace CopyName
