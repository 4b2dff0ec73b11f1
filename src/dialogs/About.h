#pragma once

#include "SmallDialog.h"

class QFrame;
class QLabel;

// The about box: the program's icon, name and version, and a word to users.
class TAboutBox : public SmallDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QFrame *frame;
    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Comments;
    QLabel *contactNote;
    QPushButton *OKButton;

protected:
    // Only OK and the close box end it; there is no Cancel button for Escape.
    void keyPressEvent(QKeyEvent *event) override;
};
