#pragma once

#include "BuiltOnDemand.h"
#include "DeletedItems.h"
#include "EntryDocuments.h"
#include "EntryTextSync.h"
#include "MemoEdit.h"

#include <QMainWindow>
#include <QRect>
#include <QtGlobal>

#include <QStringList>

#include <functional>
#include <memory>

class AutoSave;
class Prompts;
class QAction;
class QComboBox;
class QDialog;
class HeightGrip;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTextDocument;
class QTimer;
class Record;
struct Result;
class StartupRegistration;
class StatusPanels;
class QUrl;
struct MainMenuItems;
class TAboutBox;
class TCalForm;
class ReportCommands;
class SearchPanel;
struct SearchHit;
class TFileForm;
class TInputForm;
class TOutSetForm;
class TVerForm;

// The main window: the version and entry selectors, the selected entry's
// text, the status bar, and the commands on versions and entries. The
// selection is nothing but the two selectors' item indices.
class TMainBody : public QMainWindow
{
    Q_OBJECT

public:
    enum class ViewMode : quint8 { keep = 0, first = 1, last = 2 };

    // The dialogs live as long as the program and are shared with the bar.
    struct Dialogs
    {
        TFileForm *fileForm = nullptr;
        TCalForm *calForm = nullptr;
        TVerForm *verForm = nullptr;
        TAboutBox *aboutBox = nullptr;
        TOutSetForm *outSetForm = nullptr;
        TInputForm *inputForm = nullptr;
    };

    // Shows a modal dialog and returns its result (1 OK, 2 Cancel).
    using DialogRunner = std::function<int(QDialog &)>;
    // Pops a menu up with its top left corner at a screen position.
    using MenuRunner = std::function<void(QMenu &, const QPoint &)>;

    TMainBody(Record &record, Prompts &prompts, QWidget *parent = nullptr);
    // Writes nothing and asks nothing: the end's save is FormDestroy().
    ~TMainBody() override;

    // The end of the program: the save by itself stops (a write under way
    // lands first) and the open record is saved; a failure is shown in the
    // error box, with where the record went instead. Once only.
    void FormDestroy();

    // Also makes the report commands, which need both report dialogs.
    void setDialogs(const Dialogs &dialogs);
    // The output commands; null until the report dialogs are set.
    ReportCommands *report() const { return m_report.get(); }
    const Dialogs &dialogs() const { return m_dialogs; }

    // Tests answer dialogs and catch popups here instead of blocking.
    void setDialogRunner(DialogRunner runner);
    void setMenuRunner(MenuRunner runner);
    // Runs a dialog through the runner; true when it closed with OK.
    bool confirmed(QDialog &dialog);

    Record &record() const { return m_record; }
    Prompts &prompts() const { return m_prompts; }

    // Places the window against the bar (barTop: the y of its top edge in the
    // same desktop coordinates as screen), as wide as the screen, still
    // hidden; then opens the initial record.
    void FormCreate(int barTop, int barHeight, const QRect &screen);
    // Right under a bar in the upper half of the screen, right over one in
    // the lower half; as wide as the screen. Again when the bar moves.
    void placeAgainstBar(int barTop, int barHeight, const QRect &screen);
    // The height the user dragged the window to, or had at the last run:
    // never less than its own, never past the screen; against the bar.
    void setWindowHeight(int height);

    // Refills the selectors from the record, selects by the two modes and
    // shows the selected entry's text and the record's status panels.
    void RefreshView(ViewMode versionMode, ViewMode debugMode);

    // Where the start-up commands register the program.
    void setStartupRegistration(StartupRegistration *registration) { m_startup = registration; }
    // Opens a web or mail address with the desktop's default handler.
    using UrlOpener = std::function<void(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    // Where the record goes when the save at the end fails, first that takes
    // it; none unless set. The program sets the user's documents, home and
    // temporary folders (Record::defaultRescueFolders).
    void setRescueFolders(QStringList folders) { m_rescueFolders = std::move(folders); }
    const QStringList &rescueFolders() const { return m_rescueFolders; }

    // Shows an entry found by the search, in the open record: its version
    // and entry selected, and the match selected in the memo.
    void showFound(const SearchHit &hit);
    SearchPanel *searchPanel() const { return m_searchPanel; }
    // "検索(&F)", Ctrl+F.
    QAction *findAction() const { return m_find; }

    void setClockText(const QString &text);
    QString panelText(int panel) const;

    // The save that no command asks for runs this long after the last
    // change of the record, but no later than latestMs after the first one
    // still waiting (2 and 2 seconds unless set; tests shorten them).
    void setAutoSaveDelays(int afterLastChangeMs, int latestMs);
    QTimer *autoSaveTimer() const;
    AutoSave *autoSaver() const { return m_autoSave; }

    QWidget *selectors;
    QLabel *versionLabel;
    QComboBox *Ver;
    QPushButton *versionMenuButton;
    QLabel *entryLabel;
    QComboBox *Debug;
    QPushButton *entryMenuButton;
    QFrame *memoFrame;
    MemoEdit *Document;
    StatusPanels *statusPanels;

    QMenu *VerPopup;
    QAction *AddVer;
    QAction *DelVer;
    QAction *NameVer;
    QAction *DateVer;
    QMenu *DebPopup;
    QAction *AddDeb;
    QAction *DelDeb;
    QAction *DateDeb;
    // 元に戻す(&U), at the end of both menus: the last delete undone.
    QAction *UndoDel;

    QMenuBar *mainMenu;
    std::unique_ptr<MainMenuItems> menu;
    QTimer *ticker;

public Q_SLOTS:
    void VerSelect();
    void DebugSelect();
    // The memo's removed characters at at became added.
    void DocumentChange(qsizetype at, qsizetype removed, const QString &added);
    void versionMenuClick();
    void entryMenuClick();
    // Has the record saved when a change waits for it, off this thread. A
    // failure is shown once, until a save succeeds again; the next change
    // tries again.
    void autoSave();

    void AddVerClick();
    void DelVerClick();
    void NameVerClick();
    void DateVerClick();
    void AddDebClick();
    void DelDebClick();
    void DateDebClick();
    void UndoDelClick();

    void OpenClick();
    void SaveClick();
    // Lists the open record's earlier states; the one chosen is put beside
    // it as a record of its own and opened as Open does.
    void HistoryClick();
    void RenameClick();
    void InformationClick();
    void NewClick();
    void ExitClick();
    void RegisterStartupClick();
    void UnregisterStartupClick();
    void OutputClick();
    void TrialOutputClick();
    void OutputSettingsClick();
    void AboutClick();
    void MakerPageClick();
    void MailMakerClick();
    // Opens the record of an entry found (saving the open one first, as
    // Open does) and shows the entry.
    void openFound(const SearchHit &hit);

Q_SIGNALS:
    // The user ended the program from the menu.
    void exitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where a menu button's menu pops up.
    QPoint popupPlace(const QPushButton &button) const;
    // Along the edge away from the bar.
    void placeHeightGrip();
    void buildControls();
    void buildPopups();
    void buildSearch();
    SearchPanel *makeSearchPanel();
    // Open's work once a name is chosen: the open record saved, the other
    // one read. False when either failed (the error box said so).
    bool openRecord(const QString &name);
    void connectMainMenu();
    // Shows the error box of a failed save; true when the record is safe.
    bool shown(const Result &saved);

    // The selected version and entry; -1 when there is none.
    int versionIndex() const;
    int debugIndex() const;
    QString memoText() const;

    // Shows the document of the entry selected (or a blank one for none).
    void showEntryDocument(int vi, int di);

    Record &m_record;
    Prompts &m_prompts;
    EntryDocuments m_documents;
    QTextDocument *m_blankDocument = nullptr;
    DeletedItems m_deleted;
    EntryTextSync m_entrySync;
    Dialogs m_dialogs;
    DialogRunner m_dialogRunner;
    MenuRunner m_menuRunner;
    StartupRegistration *m_startup = nullptr;
    UrlOpener m_urlOpener;
    QStringList m_rescueFolders;
    std::unique_ptr<ReportCommands> m_report;
    // Made at the first search: its list sizes Japanese headers in a font
    // of its own, which the start need not look up.
    BuiltOnDemand<SearchPanel> m_searchPanel{[this] {
        return makeSearchPanel();
    }};
    QAction *m_find = nullptr;
    bool m_finished = false;
    AutoSave *m_autoSave;
    // Where the window was last placed against the bar.
    struct BarPlace
    {
        int top = 0;
        int height = 0;
        QRect screen;
    };
    BarPlace m_bar;
    HeightGrip *m_heightGrip;
    // The menu button last pressed by key rather than by the mouse.
    const QPushButton *m_pressedByKey = nullptr;
};
