#include "CalDialog.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QTextCharFormat>

TCalForm::TCalForm(QWidget *parent) : SmallDialog(QStringLiteral("日付の選択"), QSize(313, 235), parent)
{
    setObjectName(QStringLiteral("CalForm"));
    Bevel1 = addBevel(QStringLiteral("Bevel1"), QRect(8, 8, 297, 185));
    CCal = new QCalendarWidget(this);
    CCal->setObjectName(QStringLiteral("CCal"));
    CCal->setGeometry(64, 24, 191, 154);
    CCal->setSelectionMode(QCalendarWidget::SingleSelection);
    CCal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    CCal->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // The calendar keeps Enter for itself and turns it, like a double-click
    // on a day, into activated: that is the user's OK.
    connect(CCal, &QCalendarWidget::activated, this, [this] { done(mrOk); });
    OKBtn = addOkButton(QStringLiteral("OKBtn"), QRect(79, 196, 75, 25));
    CancelBtn = addCancelButton(QStringLiteral("CancelBtn"), QRect(159, 196, 75, 25));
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
