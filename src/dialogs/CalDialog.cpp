#include "CalDialog.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QPushButton>
#include <QTextCharFormat>

TCalForm::TCalForm(QWidget *parent) : SmallDialog(QStringLiteral("日付の選択"), QSize(313, 235), parent)
{
    setObjectName(QStringLiteral("CalForm"));
    frame = addBevel(QStringLiteral("Bevel1"), QRect(8, 8, 297, 185));
    OKBtn = addOkButton(QStringLiteral("OKBtn"), QRect(79, 196, 75, 25));
    CancelBtn = addCancelButton(QStringLiteral("CancelBtn"), QRect(159, 196, 75, 25));
}

QCalendarWidget *TCalForm::makeCalendar()
{
    auto *calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("CCal"));
    calendar->setGeometry(64, 24, 191, 154);
    calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // The calendar keeps Enter for itself and turns it, like a double-click
    // on a day, into activated: that is the user's OK.
    connect(calendar, &QCalendarWidget::activated, this, [this] { done(mrOk); });
    // Made after the buttons, it still comes before them, as designed, in
    // the tab order and the stacking: the buttons go to the end again.
    for (QPushButton *button : {OKBtn, CancelBtn}) {
        button->setParent(nullptr);
        button->setParent(this);
    }
    return calendar;
}

void TCalForm::setVisible(bool visible)
{
    // Made before the showing, so that it is shown with the dialog.
    if (visible)
        CCal.get();
    SmallDialog::setVisible(visible);
}

void TCalForm::setDate(QDate date)
{
    if (!date.isValid())
        return;
    CCal->setSelectedDate(date);
    CCal->setCurrentPage(date.year(), date.month());
}

QDate TCalForm::date() const
{
    return CCal->selectedDate();
}

void TCalForm::showEvent(QShowEvent *event)
{
    markToday();
    SmallDialog::showEvent(event);
}

// Today is looked up at each showing: the program runs across midnight.
void TCalForm::markToday()
{
    const QDate today = QDate::currentDate();
    if (today == m_marked)
        return;
    if (m_marked.isValid())
        CCal->setDateTextFormat(m_marked, QTextCharFormat());
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setFontUnderline(true);
    CCal->setDateTextFormat(today, mark);
    m_marked = today;
}
