#pragma once

#include <QMainWindow>
#include <QtGlobal>

#include <functional>

class Prompts;
class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class Record;
class StatusPanels;
class TAboutBox;
class TCalForm;
class TFileForm;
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
    };

    // Shows a modal dialog and returns its result (1 OK, 2 Cancel).
    using DialogRunner = std::function<int(QDialog &)>;
    // Pops a menu up with its top left corner at a screen position.
    using MenuRunner = std::function<void(QMenu &, const QPoint &)>;

    TMainBody(Record &record, Prompts &prompts, QWidget *parent = nullptr);
    // Saves the open record; a failure is shown in the error box.
    ~TMainBody() override;

    void setDialogs(const Dialogs &dialogs);
    const Dialogs &dialogs() const { return m_dialogs; }

    // Tests answer dialogs and catch popups here instead of blocking.
    void setDialogRunner(DialogRunner runner);
    void setMenuRunner(MenuRunner runner);
    // Runs a dialog through the runner; true when it closed with OK.
    bool confirmed(QDialog &dialog);

    Record &record() const { return m_record; }
    Prompts &prompts() const { return m_prompts; }

    // Places the window against the bar (its top and height on the screen),
    // as wide as the screen, still hidden; then opens the initial record.
    void FormCreate(int barTop, int barHeight, const QRect &screen);

    // Refills the selectors from the record, selects by the two modes and
    // shows the selected entry's text and the record's status panels.
    void RefreshView(ViewMode versionMode, ViewMode debugMode);

    void setClockText(const QString &text);
    QString panelText(int panel) const;

    QWidget *Panel1;
    QLabel *Label2;
    QComboBox *Ver;
    QPushButton *Button1;
    QLabel *Label3;
    QComboBox *Debug;
    QPushButton *Button2;
    QFrame *Panel2;
    QPlainTextEdit *Document;
    StatusPanels *StatusBar1;

    QMenu *VerPopup;
    QAction *AddVer;
    QAction *DelVer;
    QAction *NameVer;
    QAction *DateVer;
    QMenu *DebPopup;
    QAction *AddDeb;
    QAction *DelDeb;
    QAction *DateDeb;

    QMenuBar *MainMenu1;
    QTimer *Timer1;

public Q_SLOTS:
    void VerSelect();
    void DebugSelect();
    void DocumentChange();
    void Button1Click();
    void Button2Click();

    void AddVerClick();
    void DelVerClick();
    void NameVerClick();
    void DateVerClick();
    void AddDebClick();
    void DelDebClick();
    void DateDebClick();

private:
    void buildControls();
    void buildPopups();
    void FormDestroy();

    // The selected version and entry; -1 when there is none.
    int versionIndex() const;
    int debugIndex() const;
    QString memoText() const;

    Record &m_record;
    Prompts &m_prompts;
    Dialogs m_dialogs;
    DialogRunner m_dialogRunner;
    MenuRunner m_menuRunner;
};
