#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The one date text of the program: record files, the status bar and the
// report all write a day in the locale's short date format, without a time.
// Japanese and C/POSIX locales use yyyy/MM/dd, as Windows does in Japan.
class DateText
{
public:
    explicit DateText(const QLocale &locale = QLocale::system());

    QString format(QDate date) const;

    // A text that is not a date in this format gives nothing.
    std::optional<QDate> parse(const QString &text) const;

    // The clock: the date text, then unless the time is exactly 0:00:00 a
    // blank and the time with seconds.
    QString clockText(const QDateTime &moment) const;

    QString dateFormat() const { return m_dateFormat; }
    QString timeFormat() const { return m_timeFormat; }

    // 30 December 1899, the day zero of the record's date type.
    static QDate dayZero() { return QDate(1899, 12, 30); }

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
};
