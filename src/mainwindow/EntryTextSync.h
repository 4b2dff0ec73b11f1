#pragma once

#include <QString>

// Keeps an entry's text in step with the memo's edits without reading
// either whole, so that a key in a long entry costs a key. The memo's text
// has '\n' where the entry's has CR LF; a place in the memo's text is found
// in the entry's by counting line breaks from the nearest place known: the
// start, the end, or where the last edit ended.
class EntryTextSync
{
public:
    // The entry's text is now the memo's, with CR LF for each '\n'.
    void reset(qsizetype memoLength, qsizetype entryLength);

    // The memo's removed characters at at became added: the same change to
    // the entry's text, as the place and length it replaces and the text it
    // puts there. False when the entry is not the memo's text any more (it
    // changed behind the memo's back): the caller copies the memo whole.
    struct Change
    {
        qsizetype from;
        qsizetype length;
        QString text;
    };
    bool change(QStringView entry, qsizetype at, qsizetype removed, const QString &added, Change &out);

private:
    struct Place
    {
        qsizetype memo = 0;
        qsizetype entry = 0;
    };
    Place find(QStringView entry, qsizetype at) const;

    qsizetype m_memoLength = 0;
    qsizetype m_entryLength = 0;
    Place m_last;
};
