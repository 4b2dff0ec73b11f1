#pragma once

#include <QIcon>
#include <QList>

class QAction;
class QMenu;
class QMenuBar;

// The maker's web page and mail address, opened through the desktop's
// default handlers from the help menu.
namespace MakerContact {
inline constexpr const char *kPage = "https://www.example.org/quillbar/";
inline constexpr const char *kMail = "mailto:quillbar@example.org";
} // namespace MakerContact

// The menus and entries of the main window's menu bar. Each entry keeps its
// name as objectName; the handlers are connected by the main window.
struct MainMenuItems
{
    QMenu *N4 = nullptr; // application
    QAction *Open1 = nullptr;
    QAction *Save2 = nullptr;
    QAction *CN1 = nullptr;
    QAction *I2 = nullptr;
    QAction *New1 = nullptr;
    QAction *X2 = nullptr;
    QMenu *O3 = nullptr; // output
    QAction *O4 = nullptr;
    QAction *A1 = nullptr;
    QAction *M3 = nullptr;
    QMenu *N12 = nullptr; // start-up
    QAction *N13 = nullptr;
    QAction *N1 = nullptr;
    QMenu *Help2 = nullptr;
    QAction *About1 = nullptr;
    QAction *H2 = nullptr;
    QAction *M4 = nullptr;
};

// The fourteen small pictures of the menu entries, in the order of the
// entries: open, save, rename, information, new, exit, output, trial output,
// output menu, register, unregister, about, web page, mail.
QList<QIcon> ImageList1();

// Fills the menu bar with the four menus.
MainMenuItems buildMainMenu(QMenuBar *MainMenu1);
