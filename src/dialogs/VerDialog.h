#pragma once

#include "SmallDialog.h"

#include <array>
#include <optional>

class QFrame;
class QSpinBox;

// The version name dialog: four numbers from 0 to 1000, kept from one
// showing to the next; 1, 0, 0, 0 at first.
class TVerForm : public SmallDialog
{
    Q_OBJECT

public:
    explicit TVerForm(QWidget *parent = nullptr);

    // The four numbers in order, as the fields show them.
    std::array<int, 4> numbers() const;
    void setNumbers(const std::array<int, 4> &numbers);
    // The numbers of a version name the dialog makes ("1.0.25.0"); nothing
    // for any other name.
    static std::optional<std::array<int, 4>> numbersOf(const QString &versionName);

    QFrame *frame;
    // Each field is its edit and its spinner in one: digits can be typed
    // (a number past 1000 is refused as it is typed), the arrows and the Up
    // and Down keys step it.
    QSpinBox *majorField;
    QSpinBox *minorField;
    QSpinBox *releaseField;
    QSpinBox *buildField;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;
};
