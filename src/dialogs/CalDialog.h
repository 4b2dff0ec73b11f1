#pragma once

#include "BuiltOnDemand.h"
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

    QFrame *frame;
    // Made at the first showing or use: its making is most of the dialog's.
    BuiltOnDemand<QCalendarWidget> CCal{[this] {
        return makeCalendar();
    }};
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCalendarWidget *makeCalendar();
    void markToday();
    QDate m_marked;
};
