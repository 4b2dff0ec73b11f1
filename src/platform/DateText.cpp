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
    return m_locale.toString(date, m_dateFormat);
}

std::optional<QDate> DateText::parse(const QString &text) const
{
    const QDate date = m_locale.toDate(text.trimmed(), m_dateFormat);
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
