#include "BuildReport.h"

#include "AtomicFile.h"
#include "Cp932.h"
#include "LineBreakMark.h"
#include "NativePath.h"

#include <algorithm>
#include <utility>

namespace {

const QString crlf = QStringLiteral("\r\n");

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Every occurrence of what, in one pass from the left; what was put in is
// not searched again.
QString replaced(const QString &text, QStringView what, QStringView with)
{
    qsizetype at = text.indexOf(what);
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size() + with.size() - what.size());
    qsizetype from = 0;
    while (at >= 0) {
        out += QStringView(text).mid(from, at - from);
        out += with;
        from = at + what.size();
        at = text.indexOf(what, from);
    }
    out += QStringView(text).mid(from);
    return out;
}

// Appends text with every line end (CR LF, a lone CR, a lone LF) as CR LF.
void appendLines(QString &out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isLineBreak(c))
            continue;
        out += text.mid(from, i - from);
        out += crlf;
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    out += text.mid(from);
}

// The application's placeholders, replaced in this order; each sees what
// the earlier ones put in.
class Placeholders
{
public:
    Placeholders(const QString &appName, const AppInformation &info)
        : m_values{{u"%APPNAME%", appName},      {u"%CREATOR%", info.creator}, {u"%INFO%", info.info},
                   {u"%COMMENT%", info.comment}, {u"%COMPANY%", info.company}, {u"%OTHER1%", info.other1},
                   {u"%OTHER2%", info.other2},   {u"%OTHER3%", info.other3}}
    {
        for (const auto &v : m_values)
            m_lineBreaks =
                m_lineBreaks || v.second.contains(QLatin1Char('\r')) || v.second.contains(QLatin1Char('\n'));
    }

    QString filled(QString text) const
    {
        for (const auto &v : m_values)
            text = replaced(text, v.first, v.second);
        return text;
    }
    bool valuesHoldLineBreaks() const { return m_lineBreaks; }

private:
    std::pair<QStringView, const QString &> m_values[8];
    bool m_lineBreaks = false;
};

// The report is a list of lines, each ended by CR LF, so a piece always
// starts a line of its own: its line ends become CR LF and an unended last
// line is ended. No placeholder spans a line end, so filling in each piece
// as it comes gives the same text as filling in the whole report, and the
// report is gone over once, not once per placeholder.
class Report
{
public:
    explicit Report(const Placeholders &placeholders) : m_placeholders(placeholders) {}

    // Room for the whole text up front spares a long report the copies of
    // growing step by step.
    void reserve(qsizetype size) { m_text.reserve(size); }

    void append(QStringView piece)
    {
        if (piece.isEmpty())
            return;
        // Every placeholder begins with '%': most pieces go straight in.
        if (!piece.contains(QLatin1Char('%'))) {
            appendLines(m_text, piece);
            if (!isLineBreak(piece.back()))
                m_text += crlf;
            return;
        }
        QString lines;
        lines.reserve(piece.size() + 2);
        appendLines(lines, piece);
        if (!isLineBreak(piece.back()))
            lines += crlf;
        const QString filled = m_placeholders.filled(std::move(lines));
        // Line breaks inside the values become CR LF like all others.
        if (m_placeholders.valuesHoldLineBreaks())
            appendLines(m_text, filled);
        else
            m_text += filled;
    }
    template <typename... Parts> void appendJoined(const Parts &...parts)
    {
        QString piece;
        ((piece += parts), ...);
        append(QStringView(piece));
    }
    QString take() { return std::move(m_text); }

private:
    const Placeholders &m_placeholders;
    QString m_text;
};

// A little more than the report usually takes: the texts as they stand, the
// line breaks that may be added and the dates and numbers put in.
qsizetype expectedSize(const QList<ReportVersion> &versions, const OutputTemplates &t)
{
    constexpr qsizetype filledIn = 32;
    qsizetype size = t.before.size() + t.after.size() + t.verSepa.size() + 2 * filledIn;
    for (const ReportVersion &v : versions) {
        size += t.verFont.size() + v.version->Name.size() + t.verSepa.size() + filledIn;
        for (qsizetype k : v.entries)
            size += t.debFont.size() + v.version->Debugs[k].Text.size() + t.debSepa.size() + filledIn;
    }
    return size + size / 8;
}

QString heading(const QString &templ, QStringView placeholder, const QString &value, const QString &date)
{
    return replaced(replaced(templ, placeholder, value), u"%DATE%", date);
}

} // namespace

QString BuildReport(const QList<TVersion> &versions, const QString &appName, const OutputTemplates &templates,
                    const AppInformation &info, const DateText &dateText)
{
    return BuildReport(ReportSelection::whole(versions), appName, templates, info, dateText);
}

QString BuildReport(const QList<ReportVersion> &versions, const QString &appName,
                    const OutputTemplates &templates, const AppInformation &info, const DateText &dateText)
{
    const QString versionSeparator = LineBreakMark::decode(templates.verSepa);
    const QString entrySeparator = LineBreakMark::decode(templates.debSepa);
    const Placeholders placeholders(appName, info);

    Report report(placeholders);
    report.reserve(expectedSize(versions, templates));
    report.appendJoined(templates.before, crlf);
    report.append(QStringView(versionSeparator));
    for (const ReportVersion &shown : versions) {
        const TVersion &version = *shown.version;
        report.appendJoined(
            heading(templates.verFont, u"%NAME%", version.Name, dateText.format(version.Date)), crlf);
        for (qsizetype i = 0; i < shown.entries.size(); ++i) {
            const qsizetype k = shown.entries[i];
            const TDebug &entry = version.Debugs[k];
            report.appendJoined(
                heading(templates.debFont, u"%NUMBER%", QString::number(k + 1), dateText.format(entry.Date)),
                entry.Text, crlf);
            if (i + 1 < shown.entries.size())
                report.append(QStringView(entrySeparator));
        }
        report.append(QStringView(versionSeparator));
    }
    report.appendJoined(templates.after, crlf);
    return report.take();
}

namespace ReportFile {

ResultOf<QByteArray> bytes(const QString &report, const Refusal &refusal)
{
    // Converted a block of lines at a time: a long report's intermediate
    // copies then stay small.
    constexpr qsizetype block = 16 * 1024;
    QByteArray out;
    out.reserve(report.size() + report.size() / 2);
    for (qsizetype from = 0; from < report.size();) {
        qsizetype to = std::min(report.size(), from + block);
        if (to < report.size()) {
            const qsizetype lineEnd = report.indexOf(QLatin1Char('\n'), to);
            to = lineEnd < 0 ? report.size() : lineEnd + 1;
        }
        bool ok = false;
        out += Cp932::encode(report.mid(from, to - from), &ok);
        if (!ok)
            return ResultOf<QByteArray>::failure(Result::Kind::cannotEncode,
                                                 refusal(Cp932::unencodable(report)));
        from = to;
    }
    return ResultOf<QByteArray>::success(std::move(out));
}

ResultOf<QByteArray> bytes(const QString &report, const ReportChoices &choices, const Refusal &refusal)
{
    if (choices.encoding == ReportChoices::Encoding::Cp932)
        return bytes(report, refusal);
    // Every line of the report ends with CR LF and holds no other line break.
    QByteArray out = choices.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    out += choices.crlf ? report.toUtf8() : QString(report).remove(QLatin1Char('\r')).toUtf8();
    return ResultOf<QByteArray>::success(std::move(out));
}

QString cannotCreate(const QString &path)
{
    return QStringLiteral("ファイル %1 を作成できません").arg(nativePath(path));
}

QString writeError()
{
    return QStringLiteral("ストリームへの書き込みエラー");
}

Result write(const QString &path, const QByteArray &bytes)
{
    return AtomicFile::write(path, bytes, {cannotCreate(path), writeError()});
}

} // namespace ReportFile
