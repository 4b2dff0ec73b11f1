#pragma once

#include "SearchHit.h"

#include <QByteArray>
#include <QString>

#include <functional>

// quillbar-report --find: every entry of a folder's records that holds what
// was typed, one line each, for scripts.
namespace FindCommand {

// application, version, "No n", the date as stored (yyyy/MM/dd) and the line
// that matches, separated by tabs, in UTF-8, ending in LF. A tab within the
// first four becomes a blank, so the columns stay apart.
QByteArray line(const SearchHit &hit);

// Searches the records of folder for typed, giving each hit's line to out
// and each record that cannot be read, and any other error, to error.
// Returns grep's exit status: 0 when something was found and nothing went
// wrong, 1 when nothing was found, 2 on an error (a record skipped, output
// that could not be written, nothing to search for).
int run(const QString &typed, const QString &folder, const std::function<bool(const QByteArray &)> &out,
        const std::function<void(const QString &)> &error);

} // namespace FindCommand
