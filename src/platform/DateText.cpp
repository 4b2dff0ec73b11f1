#include "DateText.h"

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

int digits(QStringView text, qsizetype from, qsizetype count)
{
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The common form read without Qt's general parser, which costs several
// microseconds a date: a record of many entries is read in a blink. Any
// other spelling goes the general way and gives the same answer.
std::optional<QDate> parseJapaneseForm(QStringView text)
{
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/')
        return std::nullopt;
    const int y = digits(text, 0, 4);
    const int m = digits(text, 5, 2);
    const int d = digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    return QDate(y, m, d);
}

} // namespace

DateText::DateText(const QLocale &locale) : m_locale(locale)
{
    if (usesJapaneseForm(locale)) {
        m_dateFormat = QStringLiteral("yyyy/MM/dd");
        m_timeFormat = QStringLiteral("H:mm:ss");
    } else {
        m_dateFormat = withFullYear(locale.dateFormat(QLocale::ShortFormat));
        m_timeFormat = withoutZone(locale.timeFormat(QLocale::LongFormat));
    }
}

QString DateText::format(QDate date) const
{
    if (m_dateFormat == japaneseForm && date.isValid() && date.year() >= 1000 && date.year() <= 9999)
        return QStringLiteral("%1/%2/%3")
            .arg(date.year())
            .arg(date.month(), 2, 10, QLatin1Char('0'))
            .arg(date.day(), 2, 10, QLatin1Char('0'));
    return m_locale.toString(date, m_dateFormat);
}

std::optional<QDate> DateText::parse(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (m_dateFormat == japaneseForm) {
        if (const auto quick = parseJapaneseForm(trimmed)) {
            if (!quick->isValid())
                return std::nullopt;
            return quick;
        }
    }
    const QDate date = m_locale.toDate(trimmed, m_dateFormat);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString DateText::clockText(const QDateTime &moment) const
{
    QString text = format(moment.date());
    const QTime t = moment.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += QLatin1Char(' ') + m_locale.toString(t, m_timeFormat);
    return text;
}
