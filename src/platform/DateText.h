#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The date texts of the program. What the user sees (the status bar, the
// report) is the locale's short date format with a four-digit year, without
// a time; Japanese and C/POSIX locales use yyyy/MM/dd, as Windows does in
// Japan. What a file stores is yyyy/MM/dd in every locale, so a record
// moves between machines and locales with its dates. A locale whose dates
// (or times) code page 932 cannot hold, as with Arabic-Indic digits, shows
// them in the Japanese form with ASCII digits.
class DateText
{
public:
    explicit DateText(const QLocale &locale = QLocale::system());

    QString format(QDate date) const;

    // A text that is not a date in this format gives nothing.
    std::optional<QDate> parse(const QString &text) const;

    // The stored form of a day: yyyy/MM/dd whatever the locale.
    static QString storedText(QDate date);
    // A stored day: yyyy/M/d with or without leading zeros, then ISO
    // yyyy-MM-dd, then this locale's short date (as another program may have
    // written it here). Two-digit years and other guesses give nothing.
    std::optional<QDate> readStored(const QString &text) const;

    // The clock: the date text, then unless the time is exactly 0:00:00 a
    // blank and the time with seconds.
    QString clockText(const QDateTime &moment) const;

    QString dateFormat() const { return m_dateFormat; }
    QString timeFormat() const { return m_timeFormat; }

    // 30 December 1899, the day zero of the record's date type.
    static QDate dayZero() { return QDate(1899, 12, 30); }

private:
    QLocale m_dateLocale;
    QLocale m_timeLocale;
    QString m_dateFormat;
    QString m_timeFormat;
};
