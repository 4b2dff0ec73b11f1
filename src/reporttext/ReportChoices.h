#pragma once

#include "Record.h"
#include "Result.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class ProfileFile;

// What a report covers, in which order and in which bytes, as the user
// chose it. Made by default, it is the whole record in entry order in code
// page 932 with CR LF: the report as it has always been.
struct ReportChoices
{
    enum class Scope { Whole, Version, Versions, Dates };
    enum class Order { Entry, DateAscending, DateDescending };
    enum class Encoding { Cp932, Utf8 };

    Scope scope = Scope::Whole;
    QString version; // Scope::Version: every version of this name
    QString from;    // Scope::Versions: the first version, empty for the record's first
    QString to;      // ... the last, empty for the record's last
    QDate since;     // Scope::Dates: the first day, null for no limit
    QDate until;     // ... the last day, null for no limit
    Order order = Order::Entry;
    Encoding encoding = Encoding::Cp932;
    bool crlf = false; // UTF-8 only: CR LF, else LF
    bool bom = false; // UTF-8 only: a byte order mark first

    bool operator==(const ReportChoices &) const = default;
};

// One version as the report shows it: the entries it shows, by their
// index in the version, in the order they are shown. An entry keeps its
// number (index + 1) wherever it stands.
struct ReportVersion
{
    const TVersion *version;
    QList<qsizetype> entries;
};

namespace ReportSelection {

// Every version with all its entries, in the record's order.
QList<ReportVersion> whole(const QList<TVersion> &versions);

// The versions and entries choices cover, each version's entries in the
// chosen order; a sort keeps entries of one day in entry order. Fails with
// a message for the user when a version named is not in the record or the
// first day is after the last.
ResultOf<QList<ReportVersion>> select(const QList<TVersion> &versions, const ReportChoices &choices);

} // namespace ReportSelection

// The words of the command line and of the settings file for the choices.
namespace ReportChoiceText {

// "entry", "date", "date-desc".
QString orderName(ReportChoices::Order order);
std::optional<ReportChoices::Order> order(const QString &name);
// "cp932", "utf-8" (also "utf8"), in any case.
QString encodingName(ReportChoices::Encoding encoding);
std::optional<ReportChoices::Encoding> encoding(const QString &name);
// A day as yyyy-mm-dd or yyyy/mm/dd, one or two digits for month and day.
std::optional<QDate> day(const QString &text);

} // namespace ReportChoiceText

// The choices in the output settings file, section "report", beside the
// templates' own section, which they leave alone.
namespace ReportChoicesFile {

// Every stored choice replaces its own; a missing or unknown one leaves it.
ReportChoices reload(const ProfileFile &file, ReportChoices current);
// Writes every choice. Fails, with nothing written, when a version name
// cannot be held by the file.
Result store(ProfileFile &file, const ReportChoices &choices);

} // namespace ReportChoicesFile

// The name the save dialog proposes for a report of these choices:
// "<application> <version>.txt", with the range or the days for a range;
// empty for the whole record. Characters no file name may hold become '_'.
QString proposedReportName(const QString &appName, const ReportChoices &choices);
