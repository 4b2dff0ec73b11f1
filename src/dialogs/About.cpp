/*
 * Builds a small dialog of hand-placed widgets once, at construction, and stops Escape before the
 * base dialog can act on it.
 */
#include "About.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace {

// Only the top left corner is fixed; adjustSize() lets the label grow right and down to fit its
// text in the current font. The parent owns it.
QLabel *label(QWidget *parent, const QString &name, const QString &text, QPoint at)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->move(at);
    l->adjustSize();
    return l;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : SmallDialog(QStringLiteral("バージョン情報"), QSize(298, 213), parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setGeometry(8, 8, 281, 161);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setLineWidth(1);

    ProgramIcon = new QLabel(frame);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 64, 64);
    // Stretches the picture to the label's 64 by 64, whatever its own size.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/icons/quillbar-32.png")));

    ProductName = label(frame, QStringLiteral("ProductName"), QStringLiteral("Quillbar"), {88, 16});
    Version = label(frame, QStringLiteral("Version"), QStringLiteral("バージョン 1.0"), {88, 40});
    Comments = label(frame, QStringLiteral("Comments"),
                     QStringLiteral("質問・感想・意見・要望などがありましたら、"), {8, 104});
    contactNote = label(frame, QStringLiteral("Label1"),
                        QStringLiteral("掲示板・メールなどで連絡をお願いします。"), {8, 120});

    // Centred in the width of 298: (298 - 75) / 2 = 111.
    OKButton = addOkButton(QStringLiteral("OKButton"), QRect(111, 180, 75, 25));
}

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // Accepted here, the key neither reaches QDialog, which turns Escape into reject(), nor
    // travels on to the parent.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    SmallDialog::keyPressEvent(event);
}
