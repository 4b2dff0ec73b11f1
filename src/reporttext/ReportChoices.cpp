/*
 * Turns the user's choices into the versions and entries a report shows, and carries those choices
 * to and from words. Selection works on indices and pointers into the caller's record, so nothing
 * is copied and an entry keeps its number however it is sorted or filtered. The words for order,
 * encoding and days are parsed in one place for both the settings file and the command line: a
 * parser gives nothing for a word it does not know, and the caller decides whether to refuse it or
 * keep what it had. The settings side checks all values before it sets the first.
 */
#include "ReportChoices.h"

#include "Cp932.h"
#include "DateText.h"
#include "ProfileFile.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

using Scope = ReportChoices::Scope;
using Order = ReportChoices::Order;
using Encoding = ReportChoices::Encoding;

// Sorts indices, not entries, so that index + 1 remains the entry's number. For entries dated 3
// May, 1 May and 3 May, ascending gives 1, 0, 2 and descending 0, 2, 1: the two of 3 May keep
// their order both ways.
QList<qsizetype> inOrder(const TVersion &version, Order order)
{
    QList<qsizetype> entries(version.Debugs.size());
    std::iota(entries.begin(), entries.end(), 0);
    if (order == Order::Entry)
        return entries;
    const auto &debugs = version.Debugs;
    // Stable: entries of one day stay in entry order, either way round.
    if (order == Order::DateAscending)
        std::stable_sort(entries.begin(), entries.end(),
                         [&](qsizetype a, qsizetype b) { return debugs[a].Date < debugs[b].Date; });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [&](qsizetype a, qsizetype b) { return debugs[a].Date > debugs[b].Date; });
    return entries;
}

QString missingVersion(const QString &name)
{
    return QStringLiteral("バージョン「%1」は記録にありません。").arg(name);
}

// The indices of the versions named name; none when it is not in the record.
QList<qsizetype> named(const QList<TVersion> &versions, const QString &name)
{
    QList<qsizetype> found;
    // The scan goes on after a match, as several versions may share a name. The indices come out
    // ascending, so select can take the first and last of them as the ends of a range.
    for (qsizetype i = 0; i < versions.size(); ++i)
        if (versions[i].Name == name)
            found << i;
    return found;
}

// Both limits belong to the range, and a null one leaves its side open.
bool inRange(QDate day, QDate since, QDate until)
{
    return (since.isNull() || day >= since) && (until.isNull() || day <= until);
}

const QByteArray section = "report";

struct ScopeName
{
    Scope scope;
    const char *name;
};
// Read by both scopeName and reload. Changing a word here would make reload pass over the scope in
// settings files already written.
constexpr ScopeName scopeNames[] = {{Scope::Whole, "whole"},
                                    {Scope::Version, "version"},
                                    {Scope::Versions, "versions"},
                                    {Scope::Dates, "dates"}};

struct OrderName
{
    Order order;
    const char *name;
};
// These words serve the command line's --sort as well as the settings file.
constexpr OrderName orderNames[] = {
    {Order::Entry, "entry"}, {Order::DateAscending, "date"}, {Order::DateDescending, "date-desc"}};

QString scopeName(Scope scope)
{
    for (const ScopeName &s : scopeNames)
        if (s.scope == scope)
            return QLatin1String(s.name);
    // Reached only by a scope without a row in the table. Its empty word would match nothing in
    // reload, so a new scope needs a row too.
    return {};
}

// The counterpart of reloadDay: a null day is stored as an empty value, which is read back as no
// limit.
QString dayText(QDate day)
{
    return day.isNull() ? QString() : DateText::storedText(day);
}

// The stored day, or nothing when the key is missing; an empty value is no
// limit, a text that is no day leaves the choice as it was.
void reloadDay(const ProfileFile &file, const char *key, QDate &day)
{
    // Must come first: the fallback below is an empty text, so a missing key would otherwise look
    // like a stored "no limit" and wipe the day in current.
    if (!file.contains(section, key))
        return;
    const QString text = file.text(section, QByteArray(key), QString());
    if (text.isEmpty())
        day = QDate();
    else if (const std::optional<QDate> read = ReportChoiceText::day(text))
        day = *read;
}

void reloadText(const ProfileFile &file, const char *key, QString &text)
{
    text = file.text(section, QByteArray(key), text);
}

// A version name as a file name can show it.
QString fileNamePart(QString text)
{
    // Control characters and the ones Windows forbids in file names are replaced one for one, so
    // "1.0/2" becomes "1.0_2".
    for (QChar &c : text)
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return text;
}

} // namespace

namespace ReportSelection {

// The result points into versions, so that list must outlive it and stay unchanged while it is
// used.
QList<ReportVersion> whole(const QList<TVersion> &versions)
{
    QList<ReportVersion> out;
    out.reserve(versions.size());
    for (const TVersion &v : versions)
        out.append({&v, inOrder(v, Order::Entry)});
    return out;
}

// Narrows the record in two steps: the scope first settles a range of version indices, then the
// loop orders the entries of each and, for Scope::Dates, filters them. As with whole, the result
// points into versions.
ResultOf<QList<ReportVersion>> select(const QList<TVersion> &versions, const ReportChoices &choices)
{
    using Out = ResultOf<QList<ReportVersion>>;
    // The versions covered, as a range of indices [first, last].
    qsizetype first = 0;
    // With Scope::Whole an empty record gives -1 here, so the loop below makes no turn and the
    // result is a success with an empty list.
    qsizetype last = versions.size() - 1;
    switch (choices.scope) {
    case Scope::Whole:
    case Scope::Dates:
        break;
    case Scope::Version: {
        // Versions of one name need not be neighbours, so this case collects them itself instead
        // of setting a range. With 1.0, 1.1, 1.0 in the record, asking for 1.0 gives indices 0 and
        // 2; a range would take in 1.1.
        const QList<qsizetype> found = named(versions, choices.version);
        if (found.isEmpty())
            return Out::failure(Result::Kind::badRequest, missingVersion(choices.version));
        QList<ReportVersion> out;
        for (qsizetype i : found)
            out.append({&versions[i], inOrder(versions[i], choices.order)});
        return Out::success(std::move(out));
    }
    case Scope::Versions: {
        // From the first version of the one name to the last of the other;
        // named the other way round, the range runs between them all the same.
        QList<qsizetype> fromFound, toFound;
        // An empty name skips the lookup and leaves its list empty, which keeps that end of the
        // range at the record's own. Only a name that was given and not found is an error.
        if (!choices.from.isEmpty() && (fromFound = named(versions, choices.from)).isEmpty())
            return Out::failure(Result::Kind::badRequest, missingVersion(choices.from));
        if (!choices.to.isEmpty() && (toFound = named(versions, choices.to)).isEmpty())
            return Out::failure(Result::Kind::badRequest, missingVersion(choices.to));
        // With 1.0, 1.1, 1.1, 1.2 in the record, from 1.1 to 1.1 gives first 1 and last 2, so both
        // versions of that name are covered.
        if (!fromFound.isEmpty())
            first = fromFound.constFirst();
        if (!toFound.isEmpty())
            last = toFound.constLast();
        if (first > last) {
            first = toFound.constFirst();
            last = fromFound.constLast();
        }
        break;
    }
    }
    // Days the wrong way round would match no entry and give an empty report, so they are refused
    // with a message. With one limit open there is nothing to compare.
    if (choices.scope == Scope::Dates && !choices.since.isNull() && !choices.until.isNull() &&
        choices.since > choices.until)
        return Out::failure(Result::Kind::badRequest, QStringLiteral("期間の始め %1 が終わり %2 より後です。")
                                                          .arg(DateText::storedText(choices.since),
                                                               DateText::storedText(choices.until)));

    QList<ReportVersion> out;
    for (qsizetype i = first; i <= last; ++i) {
        const TVersion &v = versions[i];
        QList<qsizetype> entries = inOrder(v, choices.order);
        if (choices.scope == Scope::Dates) {
            // removeIf keeps the remaining indices in their order, so the sort made above still
            // holds.
            entries.removeIf(
                [&](qsizetype k) { return !inRange(v.Debugs[k].Date, choices.since, choices.until); });
            // A version with nothing in the days is left out.
            if (entries.isEmpty())
                continue;
        }
        // In the other scopes a version without entries gets here too and is kept with an empty
        // list.
        out.append({&v, std::move(entries)});
    }
    return Out::success(std::move(out));
}

} // namespace ReportSelection

namespace ReportChoiceText {

QString orderName(Order order)
{
    for (const OrderName &o : orderNames)
        if (o.order == order)
            return QLatin1String(o.name);
    return {};
}

// Only whole words match: "DATE-DESC" is taken, "desc" is not. For no match the command line
// reports an error, while reload keeps the order it had.
std::optional<Order> order(const QString &name)
{
    for (const OrderName &o : orderNames)
        if (name.compare(QLatin1String(o.name), Qt::CaseInsensitive) == 0)
            return o.order;
    return std::nullopt;
}

QString encodingName(Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("cp932");
}

std::optional<Encoding> encoding(const QString &name)
{
    if (name.compare(QLatin1String("cp932"), Qt::CaseInsensitive) == 0)
        return Encoding::Cp932;
    // Both spellings are read, but encodingName writes only "utf-8".
    if (name.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0)
        return Encoding::Utf8;
    return std::nullopt;
}

std::optional<QDate> day(const QString &text)
{
    // One separator throughout: 2026-12/15 is no day.
    const bool dashes = text.count(QLatin1Char('-')) == 2;
    const bool slashes = text.count(QLatin1Char('/')) == 2;
    // Equal means that neither separator occurs twice or that both do. Past this point the split
    // gives exactly three parts, which the indexing below relies on.
    if (dashes == slashes)
        return std::nullopt;
    const QStringList parts = text.split(dashes ? QLatin1Char('-') : QLatin1Char('/'));
    // The year needs all four digits, so 26-1-5 is refused while 2026-1-5 is taken. The length
    // limits also keep toInt far from overflowing.
    if (parts[0].size() != 4 || parts[1].isEmpty() || parts[1].size() > 2 || parts[2].isEmpty() ||
        parts[2].size() > 2)
        return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        // toInt alone would accept a sign, as in 2026-+5-1. This check also stops a stray
        // separator of the other kind, as in 2026-1/-5.
        for (QChar c : parts[i])
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        numbers[i] = parts[i].toInt();
    }
    const QDate date(numbers[0], numbers[1], numbers[2]);
    // Catches days that are well formed but not in the calendar, such as 2026-02-30.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace ReportChoiceText

namespace ReportChoicesFile {

// Each value is taken on its own, so one unknown word does not cost the others. Scope, lineend and
// bom must match exactly; order and encoding are read in any case.
ReportChoices reload(const ProfileFile &file, ReportChoices current)
{
    const QString scope = file.text(section, QByteArray("scope"), QString());
    for (const ScopeName &s : scopeNames)
        if (scope == QLatin1String(s.name))
            current.scope = s.scope;
    reloadText(file, "version", current.version);
    reloadText(file, "from", current.from);
    reloadText(file, "to", current.to);
    reloadDay(file, "since", current.since);
    reloadDay(file, "until", current.until);
    if (const auto o = ReportChoiceText::order(file.text(section, QByteArray("order"), QString())))
        current.order = *o;
    if (const auto e = ReportChoiceText::encoding(file.text(section, QByteArray("encoding"), QString())))
        current.encoding = *e;
    const QString lineEnd = file.text(section, QByteArray("lineend"), QString());
    if (lineEnd == QLatin1String("crlf") || lineEnd == QLatin1String("lf"))
        current.crlf = lineEnd == QLatin1String("crlf");
    const QString bom = file.text(section, QByteArray("bom"), QString());
    if (bom == QLatin1String("0") || bom == QLatin1String("1"))
        current.bom = bom == QLatin1String("1");
    return current;
}

Result store(ProfileFile &file, const ReportChoices &choices)
{
    // The keys must stay the same as those reload asks for. All ten are written whatever the
    // scope, so the names and days of a scope not in use are kept as well.
    const std::pair<const char *, QString> values[] = {
        {"scope", scopeName(choices.scope)},
        {"version", choices.version},
        {"from", choices.from},
        {"to", choices.to},
        {"since", dayText(choices.since)},
        {"until", dayText(choices.until)},
        {"order", ReportChoiceText::orderName(choices.order)},
        {"encoding", ReportChoiceText::encodingName(choices.encoding)},
        {"lineend", choices.crlf ? QStringLiteral("crlf") : QStringLiteral("lf")},
        {"bom", choices.bom ? QStringLiteral("1") : QStringLiteral("0")},
    };
    // Checked first, so a refused value leaves the document untouched.
    for (const auto &[key, value] : values)
        if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
            !Cp932::canEncode(value))
            return Result::failure(Result::Kind::cannotEncode, ProfileFile::cannotWrite(file.path()));
    for (const auto &[key, value] : values)
        file.setText(section, QByteArray(key), value);
    return Result::success();
}

} // namespace ReportChoicesFile

// For application Foo, versions 1.0 to 1.2 give "Foo 1.0-1.2.txt". An open end leaves its side of
// the hyphen empty, as in "Foo 1.0-.txt".
QString proposedReportName(const QString &appName, const ReportChoices &choices)
{
    QString what;
    switch (choices.scope) {
    case Scope::Whole:
        return {};
    case Scope::Version:
        what = choices.version;
        break;
    case Scope::Versions:
        what = choices.from + QLatin1Char('-') + choices.to;
        break;
    case Scope::Dates:
        what = choices.since.toString(Qt::ISODate) + QLatin1Char('-') + choices.until.toString(Qt::ISODate);
        break;
    }
    // The application name is cleaned together with the rest, since it may hold such characters
    // too.
    return fileNamePart(appName + QLatin1Char(' ') + what) + QStringLiteral(".txt");
}
