#pragma once

#include "LinePieces.h"
#include "NameIndex.h"
#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// An INI file in the dialect of the Windows profile functions.
//
// The file is read once into an order-preserving document of lines. Reads
// answer from memory; writes change memory with exactly the effect the same
// sequence of WritePrivateProfileStringA calls would have on the file: a
// write touches only its own line or adds one, and every other line keeps
// its bytes (blank lines, comments, spacing, line ends). save() writes the
// document back once, atomically, and only when something changed.
//
// The byte interface takes and returns CP932 bytes, like the A functions.
// The text interface converts through Cp932 and protects values so that
// every text reads back exactly as written.
class ProfileFile
{
public:
    explicit ProfileFile(QString path);

    // Reads the file. A missing file is an empty document. Fails, leaving
    // an empty document, only when an existing file could not be read or
    // holds a line of 4 GB or more: "<path> を読み込めません".
    Result load();

    const QString &path() const { return m_path; }

    // GetPrivateProfileStringA: the value with blanks at its ends and one
    // pair of enclosing quotes dropped, or the default (treated the same
    // way) when the file, section or key is missing. Never cut at 2047 bytes.
    QByteArray value(const QByteArray &section, const QByteArray &key, const QByteArray &defaultValue) const;

    // True when the section holds a line for the key (with '=').
    bool contains(const QByteArray &section, const QByteArray &key) const;

    // WritePrivateProfileStringA(section, key, value).
    void setValue(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    // WritePrivateProfileStringA(section, key, NULL).
    void removeKey(const QByteArray &section, const QByteArray &key);
    // WritePrivateProfileStringA(section, NULL, NULL).
    void removeSection(const QByteArray &section);
    // Removes, in one pass, every line of section whose key name (folded as
    // the reader compares names) isRemoved says goes. Lines without '='
    // stay.
    void removeKeysIf(const QByteArray &section, const std::function<bool(QByteArrayView)> &isRemoved);
    // The number of different key names section holds (0 when missing).
    qsizetype keyCount(const QByteArray &section) const;

    // Text interface. text() decodes the value read as value() reads it.
    QString text(const QString &section, const QString &key, const QString &defaultValue) const;
    // The same with names already in CP932.
    QString text(const QByteArray &section, const QByteArray &key, const QString &defaultValue) const;
    // Writes a one-line text. The value is enclosed in double quotes exactly
    // when the reader would otherwise change it (blanks at its ends, a pair
    // of quotes around it). Returns false, writing nothing, when CP932
    // cannot hold a character of the text or it holds a CR or LF.
    bool setText(const QString &section, const QString &key, const QString &value);
    bool setText(const QByteArray &section, const QByteArray &key, const QString &value);
    // The same with the text already in CP932.
    bool setEncodedText(const QByteArray &section, const QByteArray &key, const QByteArray &cp932);

    // The bytes of a value as text() reads them, before they are decoded:
    // a view valid until the next write, or of scratch. Nothing when the
    // section or key is missing.
    std::optional<QByteArrayView> encodedText(const QByteArray &section, const QByteArray &key,
                                              QByteArray &scratch) const
    {
        return storedValue(section, key, scratch);
    }

    // Hints for a long run of writes, which change nothing else: room for
    // section (when it exists) to hold keys keys in all, and the part of the
    // index that a write of key will look at, asked for ahead of it.
    void reserve(const QByteArray &section, qsizetype keys);
    void prefetch(const QByteArray &section, const QByteArray &key) const;

    // The bytes the file holds after the writes so far.
    QByteArray bytes() const;
    // The bytes load() read, as they were on the disk (none for a missing file).
    const QByteArray &readBytes() const { return m_read; }

    // True when a write changed the document since load() or save().
    bool isModified() const { return m_modified; }

    // Writes the document back atomically (the file is either wholly old or
    // wholly new) when it was modified. A read-only file is not replaced, nor
    // an existing file that load() could not read. A failure leaves the file on
    // disk as it was, with the message "<path> に書き込めません". The bytes go
    // to the disk in blocks, never made whole in memory; written, when
    // given, sees each block as it goes (and the document's bytes when
    // nothing was to be written), to be trusted only after a success.
    using Written = std::function<void(QByteArrayView)>;
    Result save(const Written &written = {});
    // Loads the file at path, lets change write into it, then saves it. A
    // file that cannot be read, or a change that fails, writes nothing.
    static Result update(const QString &path, const std::function<Result(ProfileFile &)> &change);

    // The message of a file that cannot be written: its full path and
    // "に書き込めません".
    static QString cannotWrite(const QString &path);

    // The stored form of a text: quoted exactly when the reader would
    // otherwise change it.
    static QByteArray protect(const QByteArray &value);

private:
    // A line is a view of the bytes read, or of a piece the document keeps
    // for a written line, so a large file costs one buffer and a small
    // fixed record per line. Blank lines in a row are one record.
    struct Line
    {
        const char *data = nullptr;
        quint32 size = 0;
        quint8 end = 0;        // index of its line end in lineEnds()
        bool blankRun = false; // blank lines with their ends; end is what follows the last
        QByteArrayView text() const { return QByteArrayView(data, size); }
    };
    // A section line with the lines up to the next one. The first section
    // of a document holds the lines before any section line and has no name.
    struct Section
    {
        QList<Line> lines;
        NameIndex keys;           // name -> first line with that name
        NameIndex bare;           // line -> first line of that name without '='
        bool repeatsKeys = false; // a key has more than one line
        // The line found last: records are read and written in file order,
        // and the next line is checked before the index.
        mutable qsizetype lastLine = -1;
        // The last key looked for was that next line.
        mutable bool inOrder = false;
    };
    bool dbcs() const { return !m_utf8; }
    QByteArray toFile(const QByteArray &cp932) const;
    QByteArrayView fromFile(QByteArrayView stored, QByteArray &scratch) const;
    // The folded name of a line: the part before its first '=', or all of it.
    QByteArrayView foldedName(const Line &line, QByteArray &scratch) const;
    bool isNamed(const Line &line, QByteArrayView foldedName) const;
    // A section's lines by name, in one of its indices.
    qsizetype lineNamed(const Section &section, const NameIndex &index, QByteArrayView foldedName) const;
    bool indexLine(Section &section, NameIndex &index, qsizetype line);
    Line keptLine(QByteArrayView text, quint8 end);
    Line writtenLine(QByteArrayView name, QByteArrayView value);
    // Gives the line an end when it has none, before a line goes after it.
    static void endLine(Line &line);
    QByteArray content() const;
    // An empty document, with nothing read: what load() and a new parse
    // start from.
    void clearDocument();
    // False when a line is too long to hold.
    bool parse(QByteArrayView content);
    void indexKeys(Section &section);
    void indexSections();
    qsizetype sectionAt(const QByteArray &section) const; // -1 when missing
    const Line *findLine(const QByteArray &section, const QByteArray &key) const;
    qsizetype keyLine(qsizetype section, QByteArrayView foldedKey) const;
    // The value as the reader takes it: blanks at its ends and one pair of
    // enclosing quotes dropped.
    std::optional<QByteArrayView> storedValue(const QByteArray &section, const QByteArray &key,
                                              QByteArray &scratch) const;
    void write(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    void addSection(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    Result writeAtomically(const Written &written) const;
    // Gives the bytes of the document to put in blocks of some tens of
    // kilobytes; false as soon as put fails.
    bool writeTo(const std::function<bool(QByteArrayView)> &put) const;

    QString m_path;
    QByteArray m_content; // the bytes read, viewed by the lines
    QByteArray m_read;    // the bytes read, kept as they were (shared, no copy)
    LinePieces m_pieces;
    QList<Section> m_sections;                   // never empty
    QHash<QByteArray, qsizetype> m_sectionIndex; // folded name -> first section of that name
    mutable QByteArray m_lastSectionName;        // the section found last, as asked for
    mutable qsizetype m_lastSectionAt = -1;
    bool m_utf8 = false; // the document is UTF-8: a byte order mark, or what CP932 cannot hold
    bool m_bom = false;  // the file starts with a UTF-8 byte order mark
    bool m_modified = false;
    bool m_loaded = false; // the document holds what the file held
};
