#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// What this program last read from or wrote to a record file, so that a save
// can tell whether something else (another machine on a shared folder, a
// text editor) has changed the file since.
class KnownFile
{
public:
    // Nothing known: whatever any file holds is taken as it is.
    KnownFile() = default;
    // path holds bytes; a missing file holds none.
    KnownFile(QString path, const QByteArray &bytes);
    // What path holds now, read from the disk.
    static KnownFile onDisk(const QString &path);

    // True when path is the file known and now holds something else, which
    // a write would lose. An empty or missing file holds nothing to lose.
    bool changedElsewhere(const QString &path, const QByteArray &bytesNow) const;

private:
    using Digest = std::pair<size_t, size_t>;
    static Digest digest(const QByteArray &bytes);

    QString m_path;
    qsizetype m_size = 0;
    Digest m_digest;
};
