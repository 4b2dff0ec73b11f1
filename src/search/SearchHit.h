#pragma once

#include <QDate>
#include <QList>
#include <QString>

// One entry found by a search, and where in it.
struct SearchHit
{
    QString appName;
    bool inOpenRecord = false;
    int version = 0; // index in the record
    QString versionName;
    int entry = 0; // index in the version; the selector shows "No entry+1"
    QDate date;

    // The line of the entry's text that holds the first match, as stored,
    // and the match within it. When only the version name holds the terms,
    // the entry's first line that is not empty, with nothing marked.
    QString line;
    qsizetype lineFrom = 0;
    qsizetype lineLength = 0;

    // The first match in the entry's text (line breaks CR LF), to be
    // selected when the entry is opened; length 0 when there is none.
    qsizetype textFrom = 0;
    qsizetype textLength = 0;

    bool operator==(const SearchHit &) const = default;
};

using SearchHits = QList<SearchHit>;
