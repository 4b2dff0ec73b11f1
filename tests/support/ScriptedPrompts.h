#pragma once

#include "Prompts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Answers the program's questions from a script and records every box shown.
// A question asked with an empty script fails the running test.
class ScriptedPrompts : public Prompts
{
public:
    struct Shown
    {
        QString kind; // "notice", "error", "warningYesNo", "warningYesCancel", "confirmYesNo", "input"
        QString text;
        bool onScreen = false;
    };

    // The next answers, used in order.
    void answer(Answer a) { m_answers.append(a); }
    void answerInput(std::optional<QString> text) { m_inputs.append(text); }
    // The answer to every question of a kind that the script leaves open,
    // for a test that holds whether or not that question is asked.
    void answerAlways(const QString &kind, Answer a) { m_standing.insert(kind, a); }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts(const QString &kind) const;
    void clear()
    {
        m_shown.clear();
        m_standing.clear();
    }
    bool scriptUsedUp() const { return m_answers.isEmpty() && m_inputs.isEmpty(); }

    void notice(const QString &text) override;
    void error(const QString &text) override;
    Answer warningYesNo(const QString &text) override;
    Answer warningYesCancel(const QString &text) override;
    Answer confirmYesNo(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;

    // What the last input box was preset with.
    QString lastInputInitial;
    QString lastInputCaption;
    QString lastInputPrompt;

private:
    Answer next(const QString &kind, const QString &text);
    QList<Answer> m_answers;
    QList<std::optional<QString>> m_inputs;
    QList<Shown> m_shown;
    QHash<QString, Answer> m_standing;
};
