#pragma once

#include <QList>
#include <QWidget>

class QLabel;

// A status bar of fixed-width text panels, the last one stretching to the
// right end.
class StatusPanels : public QWidget
{
    Q_OBJECT

public:
    StatusPanels(const QList<int> &widths, QWidget *parent = nullptr);

    int count() const { return int(m_panels.size()); }
    QString text(int panel) const;
    void setText(int panel, const QString &text);
    QLabel *panel(int index) const { return m_panels.at(index); }

private:
    QList<QLabel *> m_panels;
};
