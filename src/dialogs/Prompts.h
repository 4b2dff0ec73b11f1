#pragma once

#include <QString>

#include <optional>

// Every message box, question and input box of the program goes through this
// interface, so commands are tested without a person answering.
class Prompts
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;

    // A plain notice: no icon, one "OK" button, the application title as
    // caption. A text taller than the screen, or with a line too long to
    // wrap quickly, scrolls inside the box.
    virtual void notice(const QString &text) = 0;
    // The error box: error icon, one "OK" button, the application title.
    virtual void error(const QString &text) = 0;
    // Warning question, caption "警告": "はい(&Y)" (default) and
    // "いいえ(&N)" (also Escape and the close box).
    virtual Answer warningYesNo(const QString &text) = 0;
    // Warning question, caption "警告": "はい(&Y)" (default) and
    // "キャンセル" (also Escape and the close box).
    virtual Answer warningYesCancel(const QString &text) = 0;
    // Confirmation, caption "確認": "はい(&Y)" (default) and "いいえ(&N)".
    virtual Answer confirmYesNo(const QString &text) = 0;
    // The input box: one edit of at most 255 characters, preset with
    // initial and all of it selected; OK and Cancel. Cancel gives nothing.
    virtual std::optional<QString> input(const QString &caption, const QString &prompt,
                                         const QString &initial) = 0;

    // Boxes about the program as a whole rather than one of its windows
    // (the start-up registration's): centred on the screen while set.
    void setCentredOnScreen(bool onScreen) { m_onScreen = onScreen; }
    bool centredOnScreen() const { return m_onScreen; }

    // Sets the above for the boxes of one command.
    class OnScreen
    {
    public:
        explicit OnScreen(Prompts &prompts) : m_prompts(prompts) { m_prompts.setCentredOnScreen(true); }
        ~OnScreen() { m_prompts.setCentredOnScreen(false); }
        OnScreen(const OnScreen &) = delete;
        OnScreen &operator=(const OnScreen &) = delete;

    private:
        Prompts &m_prompts;
    };

private:
    bool m_onScreen = false;
};
