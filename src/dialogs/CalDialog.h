#pragma once

#include "SmallDialog.h"

#include <QDate>

class QCalendarWidget;
class QFrame;

// The date dialog: one month calendar that the caller sets before showing.
class TCalForm : public SmallDialog
{
    Q_OBJECT

public:
    explicit TCalForm(QWidget *parent = nullptr);

    // Selects the day and turns the calendar to its month.
    void setDate(QDate date);
    QDate date() const;

    QFrame *Bevel1;
    QCalendarWidget *CCal;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void markToday();
    QDate m_marked;
};
