#pragma once

#include <QDialog>

class QFrame;
class QPushButton;

// The common frame of the program's small modal dialogs: fixed size without
// minimize or maximize buttons, modal to the window it belongs to, centred on the screen, the program's
// 12-pixel font. OK closes with mrOk; Cancel, Escape and the close box with mrCancel.
class SmallDialog : public QDialog
{
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    SmallDialog(const QString &caption, QSize clientSize, QWidget *parent = nullptr);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

    // A push button at its designed place; the default one answers Enter.
    QPushButton *addButton(const QString &name, const QString &text, const QRect &place);
    QPushButton *addOkButton(const QString &name, const QRect &place);
    QPushButton *addCancelButton(const QString &name, const QRect &place);
    // The sunken frame drawn around a dialog's content.
    QFrame *addBevel(const QString &name, const QRect &place);
};
