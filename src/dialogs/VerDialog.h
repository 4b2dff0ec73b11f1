#pragma once

#include "SmallDialog.h"

#include <array>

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

    QFrame *Bevel1;
    // Each field is its edit and its spinner in one: the text cannot be
    // typed into, the arrows and the Up and Down keys step it.
    QSpinBox *Edit1;
    QSpinBox *Edit2;
    QSpinBox *Edit3;
    QSpinBox *Edit4;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};
