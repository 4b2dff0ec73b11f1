#pragma once

#include "AppBar.h"
#include "DockEdge.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScreen;

// The desktop bar: a borderless strip 32 pixels high across the screen,
// docked at the top or bottom edge, showing the program's icon and name,
// the disk figures and the clock, with the buttons that drop the main
// window down, put it away and end the program.
class TTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TTitleBar(AppBar &appBar, QWidget *parent = nullptr);
    // Gives the reserved strip back.
    ~TTitleBar() override;

    // Docks the bar at the spot the panels on the screen call for, places
    // and shows it; before the main window exists. The screen and the root
    // window made of all screens are in device pixels.
    void FormCreate(const QRect &nativeScreen, const QRect &nativeRoot, qreal devicePixelRatio);
    // The same on the primary screen, and again by the same rule whenever
    // the screens change.
    void FormCreate(QScreen *screen);

    // Docks anew on the screen when that gives another place; the first
    // docking when there was none.
    void dock(const QRect &nativeScreen, const QRect &nativeRoot, qreal devicePixelRatio);

    // The window that "▼" shows and "▲" hides.
    void setMainWindow(QWidget *mainBody);

    DockEdge edge() const { return m_placement.edge; }
    // The y of the bar's top edge in desktop coordinates (as QScreen::geometry
    // gives them, not counted from the screen's top), and its height.
    int barTop() const { return m_placement.window.y; }
    const DockPlacement &placement() const { return m_placement; }
    static constexpr int barHeight() { return kBarHeight; }

    void setClockText(const QString &text);
    void setDiskText(const QString &text);

    // Controls, named as on the form.
    QWidget *Title;
    QLabel *TitleImage;
    QLabel *productName;
    QLabel *disk;
    QLabel *DatePanel;
    QWidget *Buttons;
    QPushButton *Open;
    QPushButton *PutAway;
    // objectName "destroy"; a member of that name would hide QWidget::destroy().
    QPushButton *destroyButton;

public Q_SLOTS:
    // "▼": shows the main window where it was placed and brings it to the
    // front, or the dialog that waits over it.
    void OpenClick();
    // "▲": hides the main window; nothing else changes.
    void PutAwayClick();
    // "×": ends the program without a question; the bar itself goes last.
    void destroyClick();

Q_SIGNALS:
    // "×" or a close from outside: the program is to end the normal way.
    void terminateRequested();
    // The bar moved or changed its size after a change of the screens.
    void redocked();

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildControls();
    void followScreen(QScreen *screen);
    void dockOnScreen();
    void placeAgainLater(QWidget *window);
    // Raises a window, minimised or not, and gives it the keyboard.
    static void bringForward(QWidget *window);

    AppBar &m_appBar;
    DockPlacement m_placement;
    bool m_docked = false;
    QPointer<QWidget> m_mainBody;
    QPointer<QScreen> m_screen;
    QList<QMetaObject::Connection> m_screenConnections;
};
