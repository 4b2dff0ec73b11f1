#pragma once

#include "Record.h"
#include "SearchHit.h"

#include <QList>
#include <QString>

#include <functional>

class SearchQuery;

// A record held for searching: its versions as read, beside every entry text
// and version name in the folded form that a search compares.
class RecordIndex
{
public:
    RecordIndex() = default;
    // Texts that previous holds unchanged at the same place are not folded
    // again: the open record is indexed anew at each key typed.
    RecordIndex(QString appName, QList<TVersion> versions, const RecordIndex *previous = nullptr);

    const QString &appName() const { return m_appName; }
    const QList<TVersion> &versions() const { return m_versions; }

    // The entries that hold every term of query in their text or their
    // version's name, newest first: by date, and of one day the later entry
    // of the later version first. Stops with what it has when cancelled
    // says so.
    SearchHits search(const SearchQuery &query, bool inOpenRecord,
                      const std::function<bool()> &cancelled = {}) const;

private:
    SearchHit hitAt(const SearchQuery &query, int version, int entry) const;

    QString m_appName;
    QList<TVersion> m_versions;
    QList<QString> m_foldedNames;
    QList<QList<QString>> m_foldedTexts;
};
