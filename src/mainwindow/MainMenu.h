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
    QMenu *application = nullptr;         // アプリケーション(&A)
    QAction *open = nullptr;              // 開く(&O): OpenClick
    QAction *save = nullptr;              // 保存(&S): SaveClick
    QAction *rename = nullptr;            // 名前変更(&C): RenameClick
    QAction *information = nullptr;       // 情報入力(&I): InformationClick
    QAction *newRecord = nullptr;         // 新規作成(&N): NewClick
    QAction *exit = nullptr;              // 終了(&X): ExitClick
    QMenu *output = nullptr;              // 出力(&O)
    QAction *outputFile = nullptr;        // 出力(&O): OutputClick
    QAction *trialOutput = nullptr;       // 仮出力(&A): TrialOutputClick
    QAction *outputSettings = nullptr;    // 出力メニュー(&M): OutputSettingsClick
    QMenu *startup = nullptr;             // スタートアップ(&S)
    QAction *registerStartup = nullptr;   // Windows起動時に自動実行(&A): RegisterStartupClick
    QAction *unregisterStartup = nullptr; // 上記の設定を解除(&D): UnregisterStartupClick
    QMenu *help = nullptr;                // ヘルプ(&H)
    QAction *about = nullptr;             // バージョン情報(&A): AboutClick
    QAction *makerPage = nullptr;         // 作者のページ(&H): MakerPageClick
    QAction *mailMaker = nullptr;         // 作者へメール(&M): MailMakerClick

    // Added to the menu: after 保存 in アプリケーション.
    QAction *history = nullptr; // 履歴(&H)...: HistoryClick
};

// The fourteen small pictures of the menu entries, in the order of the
// entries: open, save, rename, information, new, exit, output, trial output,
// output menu, register, unregister, about, web page, mail.
QList<QIcon> menuPictures();

// The picture of the search's entry, "検索(&F)...", drawn as the others are.
QIcon findPicture();
// The picture of "履歴(&H)...": a clock with a hand turning back.
QIcon historyPicture();

// Fills the menu bar with the four menus; open, save, new, output and trial
// output have their Ctrl keys.
MainMenuItems buildMainMenu(QMenuBar *mainMenu);
