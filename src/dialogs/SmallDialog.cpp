/*
 * Builds a dialog without a layout: the constructor fixes the window's size and font, and the
 * helpers place child widgets by pixel rectangle. OK and Cancel both end in done(), whose code
 * becomes the dialog's result.
 */
#include "SmallDialog.h"

#include "DialogWindows.h"
#include "UiSetup.h"

#include <QFrame>
#include <QPushButton>

SmallDialog::SmallDialog(const QString &caption, QSize clientSize, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    QFont font(QString::fromUtf16(UiSetup::kProportionalFont));
    // Pixels rather than points, so the text keeps its proportion to the pixel rectangles whatever
    // the screen's DPI.
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(clientSize);
    // Modal to the window it belongs to only: the bar's buttons still work
    // while it waits, so that "▼" can bring it to the front.
    setWindowModality(Qt::WindowModal);
}

void SmallDialog::reject()
{
    // QDialog::reject() would give 0; Escape and the close box arrive here too, so they also give
    // 2.
    done(mrCancel);
}

void SmallDialog::showEvent(QShowEvent *event)
{
    // Repeated at each showing, so a reused dialog is placed afresh.
    DialogWindows::centreOnScreen(*this);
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
    // Enter presses OK unless another autoDefault button has the focus.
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
    auto *bevel = new QFrame(this);
    bevel->setObjectName(name);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(place);
    return bevel;
}
