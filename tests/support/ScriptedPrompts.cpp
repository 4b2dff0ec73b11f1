/*
 * Plays the user's part when the program under test opens a box: each call is recorded, then
 * answered from lists the test filled beforehand. The yes/no/cancel questions meet in next(),
 * while input() draws on a list of its own. Recording comes before answering, so a box that fails
 * the test still appears in the record.
 */
#include "ScriptedPrompts.h"

#include <QTest>

QStringList ScriptedPrompts::texts(const QString &kind) const
{
    QStringList out;
    for (const Shown &s : m_shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

void ScriptedPrompts::notice(const QString &text)
{
    m_shown.append({QStringLiteral("notice"), text, centredOnScreen()});
}

void ScriptedPrompts::error(const QString &text)
{
    m_shown.append({QStringLiteral("error"), text, centredOnScreen()});
}

Prompts::Answer ScriptedPrompts::next(const QString &kind, const QString &text)
{
    m_shown.append({kind, text, centredOnScreen()});
    // Queued answers win, whatever the kind of question. The standing answer for this kind counts
    // only once the queue is empty.
    if (m_answers.isEmpty() && m_standing.contains(kind))
        return m_standing.value(kind);
    if (m_answers.isEmpty()) {
        // qFail marks the test as failed but returns here, so the caller still needs an answer.
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__, __LINE__);
        return Answer::Cancel;
    }
    return m_answers.takeFirst();
}

Prompts::Answer ScriptedPrompts::warningYesNo(const QString &text)
{
    return next(QStringLiteral("warningYesNo"), text);
}

Prompts::Answer ScriptedPrompts::warningYesCancel(const QString &text)
{
    return next(QStringLiteral("warningYesCancel"), text);
}

Prompts::Answer ScriptedPrompts::confirmYesNo(const QString &text)
{
    return next(QStringLiteral("confirmYesNo"), text);
}

std::optional<QString> ScriptedPrompts::input(const QString &caption, const QString &prompt,
                                              const QString &initial)
{
    m_shown.append({QStringLiteral("input"), prompt, centredOnScreen()});
    lastInputCaption = caption;
    lastInputPrompt = prompt;
    lastInputInitial = initial;
    if (m_inputs.isEmpty()) {
        QTest::qFail("unexpected input box", __FILE__, __LINE__);
        return std::nullopt;
    }
    return m_inputs.takeFirst();
}
