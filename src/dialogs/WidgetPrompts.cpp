#include "WidgetPrompts.h"

#include "InputGuard.h"
#include "MemoEdit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include <utility>

namespace {

const QString yesText = QStringLiteral("はい(&Y)");
const QString noText = QStringLiteral("いいえ(&N)");
const QString cancelText = QStringLiteral("キャンセル");

// About how long a window manager takes to frame a new window.
constexpr int kFramedMs = 300;

// The program's texts break lines with CR LF; a label breaks at LF alone.
QString shown(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Modal to the window it belongs to only: the bar's "▼" brings it to the
// front while it waits. A box of no window stops the whole program.
void modalToOwner(QDialog &box)
{
    box.setWindowModality(Qt::WindowModal);
}

// The window manager writes the caption in a bold font of its own, with
// buttons beside it: the box is made wide enough for it whole. The box's
// layout sets its width from its controls, so the text field is widened.
void fitCaption(QDialog &box, QWidget &field)
{
    QFont bold = box.font();
    bold.setBold(true);
    const int caption = QFontMetrics(bold).horizontalAdvance(box.windowTitle());
    field.setMinimumWidth(std::max(field.minimumSizeHint().width(), caption * 5 / 4 + 100));
}

QRect availableScreen(QWidget *parent)
{
    QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A line longer than this is wrapped by the notice box over rows it lays
// out whole, which took seconds for a long line of a report.
constexpr qsizetype kLongLine = 1000;
// About the characters of a row of the notice box.
constexpr qsizetype kRowChars = 80;

// A notice too tall for the screen, or with a long line: the text scrolls
// inside the box, which never grows past the screen; a long line is shown
// in pieces, wrapped, laid out only where it is in view.
void scrollingNotice(const QString &title, const QString &text, QWidget *parent)
{
    QDialog box(parent);
    modalToOwner(box);
    box.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&box);
    auto *view = new MemoEdit(&box);
    view->setObjectName(QStringLiteral("noticeText"));
    view->setReadOnly(true);
    const QRect screen = availableScreen(parent);
    const QFontMetrics fm(view->font());
    int widest = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        widest = line.size() > kLongLine ? screen.width()
                                         : std::max(widest, fm.horizontalAdvance(line.toString()));
        if (widest >= screen.width())
            break;
    }
    view->setLineWrapMode(widest >= screen.width() * 9 / 10 - 60 ? QPlainTextEdit::WidgetWidth
                                                                   : QPlainTextEdit::NoWrap);
    view->setText(text);
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.resize(std::min(widest + 60, screen.width() * 9 / 10), screen.height() * 8 / 10);
    box.exec();
}

bool needsScrolling(const QString &text, QWidget *parent)
{
    const QFontMetrics fm(QGuiApplication::font());
    // Room for the caption, the button and the margins of a message box.
    const qsizetype rowsShown = (availableScreen(parent).height() - 150) / std::max(1, fm.lineSpacing());
    qsizetype rows = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.size() > kLongLine)
            return true;
        rows += 1 + line.size() / kRowChars;
        if (rows > rowsShown)
            return true;
    }
    return false;
}

Prompts::Answer askYesNo(QMessageBox::Icon icon, const QString &caption, const QString &text,
                         const QString &secondText, Prompts::Answer second, QWidget *parent,
                         const std::function<void(QDialog &)> &place)
{
    QMessageBox box(icon, caption, shown(text), QMessageBox::NoButton, parent);
    modalToOwner(box);
    place(box);
    box.setTextFormat(Qt::PlainText);
    QPushButton *yes = box.addButton(yesText, QMessageBox::YesRole);
    QPushButton *other = box.addButton(secondText, QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // Escape and the close box give the second answer.
    box.setEscapeButton(other);
    box.exec();
    return box.clickedButton() == yes ? Prompts::Answer::Yes : second;
}

} // namespace

WidgetPrompts::WidgetPrompts(QString title, QWidget *parent) : m_title(std::move(title)), m_parent(parent) {}

std::function<void(QDialog &)> WidgetPrompts::placer() const
{
    return [this](QDialog &box) {
        placeOnScreen(box);
    };
}

QWidget *WidgetPrompts::owner() const
{
    return centredOnScreen() ? nullptr : m_parent;
}

void WidgetPrompts::placeOnScreen(QDialog &box) const
{
    if (!centredOnScreen())
        return;
    // Once shown, when the box knows its size, since a window manager may
    // put a box of no window anywhere; again when the frame it added is
    // known.
    const auto centre = [&box] {
        QRect frame = box.frameGeometry();
        frame.moveCenter(availableScreen(nullptr).center());
        if (frame.topLeft() != box.pos())
            box.move(frame.topLeft());
    };
    QTimer::singleShot(0, &box, centre);
    QTimer::singleShot(kFramedMs, &box, centre);
}

void WidgetPrompts::notice(const QString &text)
{
    if (needsScrolling(shown(text), owner())) {
        scrollingNotice(m_title, shown(text), owner());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, m_title, shown(text), QMessageBox::NoButton, owner());
    modalToOwner(box);
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    placeOnScreen(box);
    box.exec();
}

void WidgetPrompts::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, m_title, shown(text), QMessageBox::NoButton, owner());
    modalToOwner(box);
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

Prompts::Answer WidgetPrompts::warningYesNo(const QString &text)
{
    return askYesNo(QMessageBox::Warning, QStringLiteral("警告"), text, noText, Answer::No, owner(),
                    placer());
}

Prompts::Answer WidgetPrompts::warningYesCancel(const QString &text)
{
    return askYesNo(QMessageBox::Warning, QStringLiteral("警告"), text, cancelText, Answer::Cancel, owner(),
                    placer());
}

Prompts::Answer WidgetPrompts::confirmYesNo(const QString &text)
{
    return askYesNo(QMessageBox::Question, QStringLiteral("確認"), text, noText, Answer::No, owner(),
                    placer());
}

std::optional<QString> WidgetPrompts::input(const QString &caption, const QString &prompt,
                                            const QString &initial)
{
    QInputDialog box(owner());
    modalToOwner(box);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(caption);
    box.setLabelText(shown(prompt));
    box.setTextValue(initial);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(cancelText);
    if (auto *edit = box.findChild<QLineEdit *>()) {
        edit->setMaxLength(255);
        InputGuard::guard(edit);
        edit->selectAll();
        fitCaption(box, *edit);
    }
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}
