/*
 * Lays out one sunken label for each width given and reads or sets their texts by number. The
 * labels are kept in the order of the widths, so panel 0 is the leftmost.
 */
#include "StatusPanels.h"

#include <QHBoxLayout>
#include <QLabel>

StatusPanels::StatusPanels(const QList<int> &widths, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    for (qsizetype i = 0; i < widths.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setIndent(2);
        label->setTextFormat(Qt::PlainText);
        // A long text is clipped by its panel, never widening it.
        const bool last = i == widths.size() - 1;
        // For widths 100 and 50 the first panel is fixed at 100, while the second starts from 50
        // and takes what is left.
        label->setMinimumWidth(widths[i]);
        if (last)
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        else
            label->setFixedWidth(widths[i]);
        layout->addWidget(label, last ? 1 : 0);
        m_panels.append(label);
    }
}

QString StatusPanels::text(int panel) const
{
    // panel must be from 0 to count() - 1.
    return m_panels.at(panel)->text();
}

void StatusPanels::setText(int panel, const QString &text)
{
    m_panels.at(panel)->setText(text);
}
