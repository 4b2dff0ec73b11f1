#include "VerDialog.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>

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
    // A field left empty keeps the number it had.
    field->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    field->setGeometry(x, 24, width, 21);
    return field;
}

} // namespace

TVerForm::TVerForm(QWidget *parent)
    : SmallDialog(QStringLiteral("バージョン名の設定"), QSize(249, 99), parent)
{
    setObjectName(QStringLiteral("VerForm"));
    frame = addBevel(QStringLiteral("Bevel1"), QRect(8, 8, 233, 57));
    // Edit 33 wide, spinner 16 (the first 17) on its right.
    majorField = numberField(this, QStringLiteral("Edit1"), 16, 33 + 17, 1);
    minorField = numberField(this, QStringLiteral("Edit2"), 72, 33 + 16, 0);
    releaseField = numberField(this, QStringLiteral("Edit3"), 128, 33 + 16, 0);
    buildField = numberField(this, QStringLiteral("Edit4"), 184, 33 + 16, 0);
    OKBtn = addOkButton(QStringLiteral("OKBtn"), QRect(47, 68, 75, 25));
    CancelBtn = addCancelButton(QStringLiteral("CancelBtn"), QRect(135, 68, 75, 25));
}

std::array<int, 4> TVerForm::numbers() const
{
    return {majorField->value(), minorField->value(), releaseField->value(), buildField->value()};
}

void TVerForm::setNumbers(const std::array<int, 4> &numbers)
{
    const std::array<QSpinBox *, 4> fields{majorField, minorField, releaseField, buildField};
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i]->setValue(numbers[i]);
}

std::optional<std::array<int, 4>> TVerForm::numbersOf(const QString &versionName)
{
    const QStringList parts = versionName.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        bool ok = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        numbers[size_t(i)] = ok ? part.toInt(&ok) : 0;
        if (!ok || numbers[size_t(i)] > 1000)
            return std::nullopt;
    }
    return numbers;
}

void TVerForm::showEvent(QShowEvent *event)
{
    // Every showing starts in the first field with OK answering Enter,
    // wherever the focus was left last time: a fixed run of keys always
    // does the same thing.
    for (QSpinBox *field : {majorField, minorField, releaseField, buildField})
        field->interpretText();
    OKBtn->setDefault(true);
    majorField->setFocus(Qt::TabFocusReason);
    majorField->selectAll();
    SmallDialog::showEvent(event);
}
