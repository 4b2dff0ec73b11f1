/*
 * Watches the application's events through one filter and looks after the focus and the minimising
 * of its top-level dialogs. A Show notes in m_openedFrom where the dialog came from, and the Hide
 * that follows takes the note out and hands activation back. Activating and restoring wait for a
 * zero timer, so they run after the current event is dealt with and must check again that the
 * windows still stand. The static helpers use none of this state.
 */
#include "DialogWindows.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

QWidget *ownerWindow(const QWidget &dialog)
{
    return dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
}

void unminimise(QWidget &window)
{
    // Clears the minimised bit alone, so a maximised window comes back maximised.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
}

// Once the window manager has seen the dialog go; not when another dialog
// has come up in the meantime.
void handBack(QPointer<QWidget> window)
{
    QTimer::singleShot(0, window, [window] {
        if (!window || !window->isVisible())
            return;
        // The window may itself be the modal one: a dialog opened over another dialog hands back
        // to that dialog.
        QWidget *waiting = QApplication::activeModalWidget();
        if (waiting && waiting != window && waiting->isVisible())
            return;
        window->activateWindow();
    });
}

void bringBack(QPointer<QWidget> dialog)
{
    QTimer::singleShot(0, dialog, [dialog] {
        if (!dialog || !dialog->isVisible() || !dialog->isMinimized())
            return;
        // The owner comes first, as it may have been minimised together with the dialog.
        if (QWidget *owner = ownerWindow(*dialog))
            unminimise(*owner);
        unminimise(*dialog);
        dialog->raise();
        dialog->activateWindow();
    });
}

} // namespace

DialogWindows::DialogWindows(QObject *parent) : QObject(parent)
{
    // The application object must exist by now.
    qApp->installEventFilter(this);
}

QDialog *DialogWindows::waitingOver(const QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
        return nullptr;
    const QWidget *owner = ownerWindow(*dialog);
    // Climbs from owner to owner, so a dialog over a dialog over window counts too. One with no
    // owner at all counts as waiting over every window.
    while (owner && owner != window)
        owner = ownerWindow(*owner);
    return owner == window || !ownerWindow(*dialog) ? dialog : nullptr;
}

void DialogWindows::centreOnScreen(QWidget &dialog)
{
    // Centred on the screen, not on the window that opened the dialog.
    if (QScreen *screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen()) {
        // area.x() and area.y() matter with several screens: on one 1920 wide that starts at x =
        // 1920, a dialog 450 wide goes to 1920 + 735 = 2655. The dialog must have its final size
        // already.
        const QRect area = screen->geometry();
        dialog.move(area.x() + (area.width() - dialog.width()) / 2,
                    area.y() + (area.height() - dialog.height()) / 2);
    }
}

void DialogWindows::matchEveryFile(QFileDialog &dialog, const QString &caption)
{
    // The dialog gives the name typed the extension of the filter's first
    // pattern: "*" of "*.*". The name as it was before comes back.
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const auto wildExtension = [](const QString &text) {
        return text.endsWith(QStringLiteral(".*"));
    };
    // Shared by both connections below, which outlive this call. When "notes.txt" becomes
    // "notes.*", the new text is not remembered, so "notes.txt" can be put back.
    auto typed = std::make_shared<QString>(name ? name->text() : QString());
    if (name)
        connect(name, &QLineEdit::textChanged, &dialog, [typed, wildExtension](const QString &text) {
            if (!wildExtension(text))
                *typed = text;
        });
    // After the dialog has set the patterns of the caption itself.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, caption, name, typed, wildExtension](const QString &filter) {
                if (!filter.startsWith(caption))
                    return;
                // The pattern "*.*" asks for a dot in the name; "*" does not.
                if (auto *model = dialog.findChild<QFileSystemModel *>())
                    model->setNameFilters({QStringLiteral("*")});
                if (name && wildExtension(name->text()))
                    name->setText(*typed);
            });
}

bool DialogWindows::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
            QWidget *active = QApplication::activeWindow();
            // With no other window active, the dialog's parent window stands in as the opener.
            m_openedFrom.insert(dialog, active && active != dialog ? active : ownerWindow(*dialog));
        }
        break;
    case QEvent::Hide:
        // Looked up by address: a dialog on its way out is no QDialog any more.
        if (const auto from = m_openedFrom.find(watched); from != m_openedFrom.end()) {
            // Copied before erase(), which ends the life of the entry.
            const QPointer<QWidget> window = *from;
            m_openedFrom.erase(from);
            // A dialog still visible here was hidden by the window system, as on minimising, not
            // closed. The cast holds because only dialogs are put into the hash.
            if (window && !static_cast<QWidget *>(watched)->isVisible())
                handBack(window);
        }
        break;
    case QEvent::WindowStateChange:
        if (auto *dialog = qobject_cast<QDialog *>(watched);
            dialog && dialog->isWindow() && dialog->isMinimized())
            bringBack(dialog);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
