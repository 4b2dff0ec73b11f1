#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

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

    // Reads the file. A missing or unreadable file is an empty document.
    // Returns false only when an existing file could not be read.
    bool load();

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

    // The bytes the file holds after the writes so far.
    QByteArray bytes() const;

    // True when a write changed the document since load() or save().
    bool isModified() const { return m_modified; }

    // Writes the document back atomically (the file is either wholly old or
    // wholly new) when it was modified. A read-only file is not replaced, nor
    // an existing file that load() could not read. On failure returns false,
    // leaves the file on disk as it was and sets *errorString to
    // "<path> に書き込めません".
    bool save(QString *errorString = nullptr);

    // The message of a file that cannot be written: its full path and
    // "に書き込めません".
    static QString cannotWrite(const QString &path);

    // The stored form of a text: quoted exactly when the reader would
    // otherwise change it.
    static QByteArray protect(const QByteArray &value);

private:
    struct Line
    {
        QByteArray text; // without its line end
        QByteArray end;  // CR LF, LF, CR, CR CR LF, or nothing at the end of the file
    };
    // A section line with the lines up to the next one. The first section
    // of a document holds the lines before any section line and has no name.
    struct Section
    {
        QList<Line> lines;
        QHash<QByteArray, qsizetype> keys; // folded name -> first line with that name
        QHash<QByteArray, qsizetype> bare; // folded line -> first line of that name without '='
        bool repeatsKeys = false;          // a key has more than one line
    };

    bool dbcs() const { return !m_utf8; }
    QByteArray toFile(const QByteArray &cp932) const;
    QByteArray fromFile(const QByteArray &stored) const;
    QByteArray content() const;
    void parse(const QByteArray &content);
    void indexKeys(Section &section) const;
    void indexSections();
    const Line *findLine(const QByteArray &section, const QByteArray &key) const;
    qsizetype keyLine(qsizetype section, const QByteArray &foldedKey) const;
    std::optional<QByteArray> storedValue(const QByteArray &section, const QByteArray &key) const;
    void write(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    void addSection(const QByteArray &section, const QByteArray &key, const QByteArray &value);
    QString writeAtomically() const;

    QString m_path;
    QList<Section> m_sections;                   // never empty
    QHash<QByteArray, qsizetype> m_sectionIndex; // folded name -> first section of that name
    bool m_utf8 = false;                         // the file starts with a UTF-8 byte order mark
    bool m_modified = false;
    bool m_loaded = false; // the document holds what the file held
    // The line found last: records are read and written in file order, and
    // the next line is checked before the index.
    mutable qsizetype m_lastSection = -1;
    mutable qsizetype m_lastLine = -1;
};
