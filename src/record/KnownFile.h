#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

// What this program last read from or wrote to a record file, so that a save
// can tell whether something else (another machine on a shared folder, a
// text editor) has changed the file since.
class KnownFile
{
public:
    // A digest of bytes given in pieces: the same bytes give the same digest
    // however they are cut, so a file written block by block is known
    // without its bytes ever being in one place.
    class Digest
    {
    public:
        void add(QByteArrayView bytes);
        qsizetype size() const { return m_size; }
        std::pair<size_t, size_t> value() const;

    private:
        void hashBlock(QByteArrayView block);

        static constexpr qsizetype blockBytes = 64 * 1024;
        QByteArray m_block; // the bytes not yet hashed, less than a block
        size_t m_first = 0x9e3779b97f4a7c15u;
        size_t m_second = 0xc2b2ae3d27d4eb4fu;
        qsizetype m_size = 0;
    };

    // Nothing known: whatever any file holds is taken as it is.
    KnownFile() = default;
    // path holds bytes, read after identity was taken from it, or written
    // before; a missing file holds none.
    KnownFile(QString path, const QByteArray &bytes, const FileIdentity &identity);
    KnownFile(QString path, const Digest &bytes, const FileIdentity &identity);
    // What path holds now, read from the disk.
    static KnownFile onDisk(const QString &path);

    // True when path is the file known and now holds something else, which
    // a write would lose. An empty or missing file holds nothing to lose.
    // The file's identity and times settle it where they can; bytesNow is
    // compared only when they moved, or when a write may have come too soon
    // after the last known one for the times to tell.
    bool changedElsewhere(const QString &path, const QByteArray &bytesNow) const;

private:
    QString m_path;
    qsizetype m_size = 0;
    std::pair<size_t, size_t> m_digest;
    FileIdentity m_identity; // taken when the bytes were known
};
