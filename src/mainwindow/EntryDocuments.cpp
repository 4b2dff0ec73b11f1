/*
 * Finds the text document of an entry through nested lists indexed by version and entry. The lists
 * grow only as far as documents are stored, so a missing slot and a null one both mean no
 * document. A hash holds a time stamp and a character count per document, and showing one
 * refreshes both before the lowest stamps are evicted. Inserting and removing shift the lists so
 * that later indexes still match the record.
 */
#include "EntryDocuments.h"

#include <QTextDocument>

#include <algorithm>

QTextDocument *EntryDocuments::find(int i, int j) const
{
    if (i < 0 || i >= m_documents.size() || j < 0 || j >= m_documents[i].size())
        return nullptr;
    return m_documents[i][j];
}

void EntryDocuments::keep(int i, int j, QTextDocument *document)
{
    if (m_documents.size() <= i)
        m_documents.resize(i + 1);
    QList<QTextDocument *> &entries = m_documents[i];
    if (entries.size() <= j)
        entries.resize(j + 1, nullptr);
    if (entries[j] != document) {
        drop(entries[j]);
        entries[j] = document;
    }
    shown(document);
}

void EntryDocuments::shown(QTextDocument *document)
{
    if (!document)
        return;
    // The count is taken at this moment; text typed afterwards counts from the next showing.
    m_lastShown.insert(document, Shown{++m_clock, document->characterCount()});
    // The document just shown is spared, so the loop also ends when it alone exceeds the character
    // limit.
    while (tooMuch() && dropOldest(document)) {
    }
}

bool EntryDocuments::tooMuch() const
{
    if (m_lastShown.size() > kept)
        return true;
    qsizetype characters = 0;
    for (const Shown &s : m_lastShown)
        characters += s.characters;
    return characters > keptCharacters;
}

void EntryDocuments::versionRemoved(int i)
{
    if (i >= m_documents.size())
        return;
    for (QTextDocument *document : m_documents.takeAt(i))
        drop(document);
}

void EntryDocuments::versionInserted(int i)
{
    // Past the end there is nothing to shift: with two lists, index 2 appends an empty one and
    // index 5 changes nothing.
    if (i <= m_documents.size())
        m_documents.insert(i, {});
}

void EntryDocuments::entryRemoved(int i, int j)
{
    if (i < m_documents.size() && j < m_documents[i].size())
        drop(m_documents[i].takeAt(j));
}

void EntryDocuments::entryInserted(int i, int j)
{
    if (i < m_documents.size() && j <= m_documents[i].size())
        m_documents[i].insert(j, nullptr);
}

void EntryDocuments::clear()
{
    for (const QList<QTextDocument *> &entries : std::as_const(m_documents))
        for (QTextDocument *document : entries)
            drop(document);
    m_documents.clear();
}

void EntryDocuments::drop(QTextDocument *document)
{
    if (!document)
        return;
    // The entry must leave the hash with its document, or eviction could later pick a deleted
    // pointer.
    m_lastShown.remove(document);
    // The memo may still show it until the view is refreshed.
    document->deleteLater();
}

bool EntryDocuments::dropOldest(const QTextDocument *spare)
{
    QTextDocument *oldest = nullptr;
    quint64 oldestTime = 0;
    for (auto it = m_lastShown.cbegin(); it != m_lastShown.cend(); ++it)
        if (it.key() != spare && (!oldest || it.value().time < oldestTime)) {
            oldest = it.key();
            oldestTime = it.value().time;
        }
    if (!oldest)
        return false;
    // The slot is set to null rather than removed, which would shift the entries after it.
    for (QList<QTextDocument *> &entries : m_documents)
        std::replace(entries.begin(), entries.end(), oldest, static_cast<QTextDocument *>(nullptr));
    drop(oldest);
    return true;
}
