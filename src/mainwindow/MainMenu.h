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
// name as objectName; the handlers are connected by the main window. The
// comments give each caption and handler: the names do not pair up by number.
struct MainMenuItems
{
    QMenu *N4 = nullptr;       // アプリケーション(&A)
    QAction *Open1 = nullptr;  // 開く(&O): Open2Click
    QAction *Save2 = nullptr;  // 保存(&S): Save1Click
    QAction *CN1 = nullptr;    // 名前変更(&C): CNClick
    QAction *I2 = nullptr;     // 情報入力(&I): I1Click
    QAction *New1 = nullptr;   // 新規作成(&N): New2Click
    QAction *X2 = nullptr;     // 終了(&X): X1Click
    QMenu *O3 = nullptr;       // 出力(&O)
    QAction *O4 = nullptr;     // 出力(&O): O4Click
    QAction *A1 = nullptr;     // 仮出力(&A): A1Click
    QAction *M3 = nullptr;     // 出力メニュー(&M): M2Click
    QMenu *N12 = nullptr;      // スタートアップ(&S)
    QAction *N13 = nullptr;    // Windows起動時に自動実行(&A): N13Click
    QAction *N1 = nullptr;     // 上記の設定を解除(&D): N1Click
    QMenu *Help2 = nullptr;    // ヘルプ(&H)
    QAction *About1 = nullptr; // バージョン情報(&A): About1Click
    QAction *H2 = nullptr;     // 作者のページ(&H): H1Click
    QAction *M4 = nullptr;     // 作者へメール(&M): M1Click

    // Added to the menu: after 保存 in アプリケーション.
    QAction *History1 = nullptr; // 履歴(&H)...: HistoryClick
};

// The fourteen small pictures of the menu entries, in the order of the
// entries: open, save, rename, information, new, exit, output, trial output,
// output menu, register, unregister, about, web page, mail.
QList<QIcon> ImageList1();

// The picture of the search's entry, "検索(&F)...", drawn as the others are.
QIcon findPicture();
// The picture of "履歴(&H)...": a clock with a hand turning back.
QIcon historyPicture();

// Fills the menu bar with the four menus; open, save, new, output and trial
// output have their Ctrl keys.
MainMenuItems buildMainMenu(QMenuBar *MainMenu1);
