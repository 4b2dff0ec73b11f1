#include "VerDialog.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QWheelEvent>

namespace {

// A number that moves one step at a time: Page Up and Page Down step by one
// like the arrow keys, and the mouse wheel passing over it changes nothing.
class VersionNumber : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
            stepBy(event->key() == Qt::Key_PageUp ? 1 : -1);
            event->accept();
            return;
        }
        QSpinBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
};

QSpinBox *numberField(QWidget *parent, const QString &name, int x, int width, int value)
{
    auto *field = new VersionNumber(parent);
    field->setObjectName(name);
    field->setRange(0, 1000);
    field->setSingleStep(1);
    field->setWrapping(false);
    field->setGroupSeparatorShown(false);
    field->setValue(value);
    // Read-only text, yet the spinner and the arrow keys still step it.
    field->findChild<QLineEdit *>()->setReadOnly(true);
    field->setGeometry(x, 24, width, 21);
    return field;
}

} // namespace

TVerForm::TVerForm(QWidget *parent)
    : SmallDialog(QStringLiteral("バージョン名の設定"), QSize(249, 99), parent)
{
    setObjectName(QStringLiteral("VerForm"));
    Bevel1 = addBevel(QStringLiteral("Bevel1"), QRect(8, 8, 233, 57));
    // Edit 33 wide, spinner 16 (the first 17) on its right.
    Edit1 = numberField(this, QStringLiteral("Edit1"), 16, 33 + 17, 1);
    Edit2 = numberField(this, QStringLiteral("Edit2"), 72, 33 + 16, 0);
    Edit3 = numberField(this, QStringLiteral("Edit3"), 128, 33 + 16, 0);
    Edit4 = numberField(this, QStringLiteral("Edit4"), 184, 33 + 16, 0);
    OKBtn = addOkButton(QStringLiteral("OKBtn"), QRect(47, 68, 75, 25));
    CancelBtn = addCancelButton(QStringLiteral("CancelBtn"), QRect(135, 68, 75, 25));
}

std::array<int, 4> TVerForm::numbers() const
{
    return {Edit1->value(), Edit2->value(), Edit3->value(), Edit4->value()};
}
