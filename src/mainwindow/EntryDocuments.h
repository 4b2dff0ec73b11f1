#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QTextDocument;

// The memo's document of each entry shown while its record is open, so that
// every entry keeps its own undo history across switches to other entries
// and versions. Kept in step with the record's shape by the commands that
// delete versions and entries or put them back; adds only append. The
// documents of the entries shown longest ago go once more than kept are
// held, or once they hold more than keptCharacters together, since each
// holds its whole text, its layout and its history; the one shown last
// always stays.
class EntryDocuments
{
public:
    static constexpr qsizetype kept = 64;
    static constexpr qsizetype keptCharacters = 16 * 1024 * 1024;

    // owner is the documents' parent.
    explicit EntryDocuments(QObject *owner) : m_owner(owner) {}

    // The document of entry j of version i; null when it has none.
    QTextDocument *find(int i, int j) const;
    // Takes document (made with owner as parent) as the one of entry j of
    // version i, in place of any it had, and counts it as shown last.
    void keep(int i, int j, QTextDocument *document);
    // Counts the document of an entry as shown now.
    void shown(QTextDocument *document);

    void versionRemoved(int i);
    void versionInserted(int i);
    void entryRemoved(int i, int j);
    void entryInserted(int i, int j);
    // Another record: no document stays.
    void clear();

private:
    struct Shown
    {
        quint64 time;
        qsizetype characters;
    };
    void drop(QTextDocument *document);
    // False when nothing but spare is left to drop.
    bool dropOldest(const QTextDocument *spare);
    bool tooMuch() const;

    QObject *m_owner;
    QList<QList<QTextDocument *>> m_documents;
    QHash<QTextDocument *, Shown> m_lastShown;
    quint64 m_clock = 0;
};
