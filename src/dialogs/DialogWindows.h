#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QDialog;
class QFileDialog;
class QWidget;

// What every dialog of the program does, whichever window manager frames
// it: the window it was opened from gets the keyboard back when it closes
// (openbox gives it to no one), and a dialog minimised while it waits for
// an answer comes straight back (openbox minimises one that asked not to
// be, and the window it is modal to with it).
class DialogWindows : public QObject
{
    Q_OBJECT

public:
    // Watches the dialogs of the whole application.
    explicit DialogWindows(QObject *parent = nullptr);

    // The dialog waiting for an answer over window, the last one opened;
    // null when there is none.
    static QDialog *waitingOver(const QWidget *window);
    // Centred on the screen the dialog is on, as it is about to be shown.
    static void centreOnScreen(QWidget &dialog);
    // The filter whose caption starts with caption matches every file, also
    // one without a dot, whatever pattern the caption shows.
    static void matchEveryFile(QFileDialog &dialog, const QString &caption);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window each dialog now open was opened from.
    QHash<const QObject *, QPointer<QWidget>> m_openedFrom;
};
