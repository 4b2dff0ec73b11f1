#include "DateText.h"

#include "Cp932.h"

#include <QTime>

namespace {

bool usesJapaneseForm(const QLocale &locale)
{
    return locale.language() == QLocale::C || locale.language() == QLocale::Japanese;
}

// Qt's short formats may write two-digit years; a diary spans decades, and
// a two-digit year would not read back as the same day.
QString withFullYear(QString format)
{
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The long time format minus any time zone, so the clock reads the same
// wherever Qt's data would append one.
QString withoutZone(QString format)
{
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

const QString japaneseForm = QStringLiteral("yyyy/MM/dd");

// Whether code page 932 holds what the locale writes in this format: not so
// for other digits (Arabic-Indic, Devanagari), direction marks or Hangul.
// The 28th of each month of one year meets every month and weekday name.
bool cp932HoldsDates(const QLocale &locale, const QString &format)
{
    for (int month = 1; month <= 12; ++month)
        if (!Cp932::canEncode(locale.toString(QDate(2026, month, 28), format)))
            return false;
    return true;
}

bool cp932HoldsTimes(const QLocale &locale, const QString &format)
{
    return Cp932::canEncode(locale.toString(QTime(1, 2, 3), format)) &&
           Cp932::canEncode(locale.toString(QTime(13, 4, 5), format));
}

// The number in text[from, to) of at most maxDigits digits, or -1.
int number(QStringView text, qsizetype from, qsizetype to, qsizetype maxDigits)
{
    if (to <= from || to - from > maxDigits)
        return -1;
    int n = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// A four-digit year, then month and day of one or two digits, separated by
// sep; read without Qt's general parser, which costs several microseconds a
// date: a record of many entries is read in a blink.
std::optional<QDate> parseYearFirst(QStringView text, QChar sep, qsizetype maxDigits)
{
    const qsizetype first = text.indexOf(sep);
    const qsizetype second = first < 0 ? -1 : text.indexOf(sep, first + 1);
    if (first != 4 || second < 0)
        return std::nullopt;
    const int y = number(text, 0, first, 4);
    const int m = number(text, first + 1, second, maxDigits);
    const int d = number(text, second + 1, text.size(), maxDigits);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

DateText::DateText(const QLocale &locale)
    // Literals, not the constants above: a DateText may be made before them,
    // as a constant of another file.
    : m_dateLocale(locale), m_timeLocale(locale), m_dateFormat(QStringLiteral("yyyy/MM/dd")),
      m_timeFormat(QStringLiteral("H:mm:ss"))
{
    if (usesJapaneseForm(locale))
        return;
    // A date the record file or the report could not hold would fail every
    // save of it: such a locale gets the Japanese form, in ASCII digits.
    const QString date = withFullYear(locale.dateFormat(QLocale::ShortFormat));
    if (cp932HoldsDates(locale, date))
        m_dateFormat = date;
    else
        m_dateLocale = QLocale::c();
    const QString time = withoutZone(locale.timeFormat(QLocale::LongFormat));
    if (cp932HoldsTimes(locale, time))
        m_timeFormat = time;
    else
        m_timeLocale = QLocale::c();
}

QString DateText::format(QDate date) const
{
    if (m_dateFormat == japaneseForm && date.isValid() && date.year() >= 1000 && date.year() <= 9999)
        return QStringLiteral("%1/%2/%3")
            .arg(date.year())
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.day(), 2, 10, QLatin1Char('0'));
    return m_dateLocale.toString(date, m_dateFormat);
}

std::optional<QDate> DateText::parse(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (m_dateFormat == japaneseForm) {
        // The fixed width keeps this to the format's own spelling.
        if (trimmed.size() == 10)
            if (const auto quick = parseYearFirst(trimmed, u'/', 2))
                return quick;
    }
    const QDate date = m_dateLocale.toDate(trimmed, m_dateFormat);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString DateText::storedText(QDate date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> DateText::readStored(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (const auto stored = parseYearFirst(trimmed, u'/', 2))
        return stored;
    // ISO dates have exactly two digits for month and day.
    if (trimmed.size() == 10)
        if (const auto iso = parseYearFirst(trimmed, u'-', 2))
            return iso;
    return parse(trimmed);
}

QString DateText::clockText(const QDateTime &moment) const
{
    QString text = format(moment.date());
    const QTime t = moment.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += QLatin1Char(' ') + m_timeLocale.toString(t, m_timeFormat);
    return text;
}
