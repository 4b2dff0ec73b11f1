/*
 * Builds a fixed-size modal dialog whose parts sit at pixel rectangles, with no layout. Derived
 * constructors add the parts through the helpers, and the dialog owns them as its children. OK
 * ends it through done(), while cancelling goes through reject().
 */
#include "SmallDialog.h"

#include "UiSetup.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

SmallDialog::SmallDialog(const QString &caption, QSize clientSize, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    // Sized in pixels like the children's rectangles, so text keeps its proportion to them
    // whatever the font DPI; children inherit it.
    QFont font(QString::fromUtf16(UiSetup::kProportionalFont));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(clientSize);
    setModal(true);
}

void SmallDialog::reject()
{
    // QDialog's own reject() would give 0, so compare the result with mrCancel, not
    // QDialog::Rejected.
    done(mrCancel);
}

void SmallDialog::showEvent(QShowEvent *event)
{
    // Centred on the screen, not on the window that opened the dialog.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // A 249 by 99 dialog on a 1920 by 1080 screen at 0, 0 goes to 835, 490.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    QDialog::showEvent(event);
}

QPushButton *SmallDialog::addButton(const QString &name, const QString &text, const QRect &place)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

QPushButton *SmallDialog::addOkButton(const QString &name, const QRect &place)
{
    QPushButton *button = addButton(name, QStringLiteral("OK"), place);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this] { done(mrOk); });
    return button;
}

QPushButton *SmallDialog::addCancelButton(const QString &name, const QRect &place)
{
    QPushButton *button = addButton(name, QStringLiteral("キャンセル"), place);
    connect(button, &QPushButton::clicked, this, &SmallDialog::reject);
    return button;
}

QFrame *SmallDialog::addBevel(const QString &name, const QRect &place)
{
    // Later siblings stack on top, so add the bevel before the controls it surrounds.
    auto *bevel = new QFrame(this);
    bevel->setObjectName(name);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(place);
    return bevel;
}
