#include "MainForm.h"

#include "About.h"
#include "AppInput.h"
#include "AutoSave.h"
#include "CalDialog.h"
#include "FileDialog.h"
#include "HistoryDialog.h"
#include "InputGuard.h"
#include "LineBreaks.h"
#include "MainMenu.h"
#include "MemoEdit.h"
#include "MemoSelection.h"
#include "Output.h"
#include "ProfileFile.h"
#include "Prompts.h"
#include "Record.h"
#include "RecordHistory.h"
#include "ReportCommands.h"
#include "SearchPanel.h"
#include "SmallDialog.h"
#include "StartupRegistration.h"
#include "StatusPanels.h"
#include "UiSetup.h"
#include "VerDialog.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int clientWidth = 761;
constexpr int clientHeight = 114;
constexpr int menuBarHeight = 20;
constexpr int statusBarHeight = 19;
// The window's own height; it can be dragged taller, never smaller.
constexpr int windowHeight = clientHeight + menuBarHeight;
// The band along the edge away from the bar that drags the height.
constexpr int edgeGrip = 4;

const QString lastOneText = QStringLiteral("最後の１つなので削除できません。");
const QString deleteQuestion = QStringLiteral("この項目を削除していいですか？");

const QString renameCaption = QStringLiteral("アプリケーション名入力");
const QString renamePrompt = QStringLiteral("新しい名前を入力してください。");
const QString overwriteQuestion =
    QStringLiteral("すでに同じ名前のアプリケーションがあります。\r\n上書きしますか?");
const QString deleteOldQuestion = QStringLiteral("\r\nを削除しますか?");
const QString deleteOldFailed =
    QStringLiteral("削除に失敗しました。\r\n存在しないか、他のアプリケーションが開いています。\r\n"
                   "前者の場合、問題ありませんが、\r\n後者の場合、うっとおしいなら自分で削除してください。");
const QString registerQuestion =
    QStringLiteral("このアプリケーションをスタートアップに登録します。\r\n%1\r\nよろしいですか？");
const QString registered = QStringLiteral("登録しました。\r\nアンインストール時には必ず「スタートアップ」→「"
                                          "上記の設定を解除」で設定を削除してください。");
const QString unregisterQuestion =
    QStringLiteral("このアプリケーションをスタートアップから削除します。\r\nよろしいですか？");
const QString unregistered = QStringLiteral("削除しました。\r\n");
const QString unregisterFailed = QStringLiteral("削除に失敗しました。\r\n登録されていないかもしれません。");
const QString keptOtherVersion =
    QStringLiteral("%1 はこのプログラムの外で変更されていました。\r\nその内容は %2 に残しました。");

// The application name of a chosen record file: the file name without its
// folder and without the last dot and what follows it.
QString applicationNameOf(const QString &chosenFile)
{
    const QString file = QFileInfo(chosenFile).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

// A record chosen with the extension in other letters ("c.MOD", copied
// from Windows) becomes the file the program reads and writes for its name.
Result takeAsRecordFile(const QString &chosenFile, const QString &recordFile)
{
    if (chosenFile == recordFile || !QFileInfo::exists(chosenFile) || QFileInfo::exists(recordFile) ||
        QFile::rename(chosenFile, recordFile))
        return Result::success();
    return Result::cannotWrite(ProfileFile::cannotWrite(recordFile));
}

enum Panel { versionDatePanel = 1, debugDatePanel = 3, clockPanel = 5, appNamePanel = 6 };

QFont windowFont(int pixels)
{
    QFont font(QString::fromUtf16(UiSetup::kProportionalFont));
    font.setPixelSize(pixels);
    return font;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, QPoint at)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(windowFont(16));
    l->move(at);
    l->adjustSize();
    return l;
}

QComboBox *selector(QWidget *parent, const QString &name, QPoint at)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    // A drop-down list: nothing can be typed, so an item is always selected.
    box->setEditable(false);
    // The list drops down below the box instead of over it.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    box->setGeometry(at.x(), at.y(), 249, box->sizeHint().height());
    return box;
}

QPushButton *menuButton(QWidget *parent, const QString &name, QPoint at)
{
    auto *button = new QPushButton(QStringLiteral("メニュー"), parent);
    button->setObjectName(name);
    button->setGeometry(at.x(), at.y(), 75, 25);
    return button;
}

QAction *menuItem(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// The index a mode selects in a list of count items.
// True when a bar at top stands in the upper half of screen: the window
// then hangs below it.
bool barInUpperHalf(int top, int height, const QRect &screen)
{
    return top + height / 2 < screen.center().y();
}

int pick(TMainBody::ViewMode mode, int kept, int count)
{
    if (count <= 0)
        return -1;
    switch (mode) {
    case TMainBody::ViewMode::last:
        return count - 1;
    case TMainBody::ViewMode::keep:
        return kept < 0 ? 0 : std::min(kept, count - 1);
    case TMainBody::ViewMode::first:
        break;
    }
    return 0;
}

} // namespace

// The window's edge away from the bar, as the frame a frameless window
// lacks: dragged, it gives the window the height the drag asks for.
class HeightGrip : public QWidget
{
public:
    HeightGrip(QWidget *window, std::function<void(int)> wanted)
        : QWidget(window), m_wanted(std::move(wanted))
    {
        setObjectName(QStringLiteral("heightGrip"));
        setCursor(Qt::SizeVerCursor);
    }
    // +1 when the grip is the lower edge and a drag down makes the window
    // taller, -1 for the upper edge.
    void setDirection(int direction) { m_direction = direction; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_fromY = event->globalPosition().y();
        m_fromHeight = window()->height();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_wanted(m_fromHeight + m_direction * int(event->globalPosition().y() - m_fromY));
    }

private:
    std::function<void(int)> m_wanted;
    int m_direction = 1;
    qreal m_fromY = 0;
    int m_fromHeight = 0;
};

TMainBody::TMainBody(Record &record, Prompts &prompts, QWidget *parent)
    : QMainWindow(parent, Qt::FramelessWindowHint | Qt::Tool), m_record(record), m_prompts(prompts),
      m_documents(this), m_dialogRunner([](QDialog &dialog) { return dialog.exec(); }),
      m_menuRunner([](QMenu &menu, const QPoint &at) { menu.popup(at); }),
      m_urlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("MainBody"));
    setWindowTitle(QStringLiteral("Quillbar"));
    setFont(windowFont(12));

    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    mainMenu->setFixedHeight(menuBarHeight);
    setMenuBar(mainMenu);
    menu = std::make_unique<MainMenuItems>(buildMainMenu(mainMenu));
    connectMainMenu();

    buildControls();
    buildPopups();
    buildSearch();
    resize(clientWidth, windowHeight);
    setMinimumHeight(windowHeight);
    m_heightGrip = new HeightGrip(this, [this](int height) { setWindowHeight(height); });

    // 10 ms and running, as the form has it; the program's clock takes the
    // timer over and re-arms it as one shot for each coming second.
    ticker = new QTimer(this);
    ticker->setObjectName(QStringLiteral("Timer1"));
    ticker->setInterval(10);
    ticker->start();

    m_autoSave = new AutoSave(m_record, m_prompts, this);
    connect(&m_record, &Record::keptOtherVersion, this, [this](const QString &file, const QString &copy) {
        m_prompts.notice(keptOtherVersion.arg(file, copy));
    });

    connect(&m_record, &Record::replaced, this, [this] {
        // Open and New have saved what was waiting.
        m_autoSave->stop();
        // Another record: no undo reaches back into the one before.
        m_documents.clear();
        m_deleted.clear();
        UndoDel->setEnabled(!m_deleted.isEmpty());
        RefreshView(ViewMode::first, ViewMode::first);
    });
}

TMainBody::~TMainBody()
{
    // The controls go after this object's own part; they must not call back.
    Document->blockSignals(true);
    Ver->blockSignals(true);
    Debug->blockSignals(true);
}

void TMainBody::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    selectors = new QWidget(client);
    selectors->setObjectName(QStringLiteral("Panel1"));
    selectors->setFixedWidth(345);
    row->addWidget(selectors);

    versionLabel = label(selectors, QStringLiteral("Label2"), QStringLiteral("バージョン"), {8, 0});
    Ver = selector(selectors, QStringLiteral("Ver"), {0, 16});
    versionMenuButton = menuButton(selectors, QStringLiteral("Button1"), {256, 16});
    entryLabel = label(selectors, QStringLiteral("Label3"), QStringLiteral("個別"), {8, 41});
    Debug = selector(selectors, QStringLiteral("Debug"), {0, 61});
    entryMenuButton = menuButton(selectors, QStringLiteral("Button2"), {256, 64});
    // The labels stay behind the controls they name.
    versionLabel->lower();
    entryLabel->lower();

    memoFrame = new QFrame(client);
    memoFrame->setObjectName(QStringLiteral("Panel2"));
    memoFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    memoFrame->setLineWidth(1);
    auto *memoBox = new QVBoxLayout(memoFrame);
    memoBox->setContentsMargins(0, 0, 0, 0);
    row->addWidget(memoFrame, 1);

    Document = new MemoEdit(memoFrame);
    Document->setObjectName(QStringLiteral("Document"));
    Document->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Document->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Document->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Document->setTabChangesFocus(true);
    memoBox->addWidget(Document);

    statusPanels = new StatusPanels({80, 100, 80, 100, 100, 200, 50}, client);
    statusPanels->setObjectName(QStringLiteral("StatusBar1"));
    statusPanels->setFixedHeight(statusBarHeight);
    statusPanels->setText(0, QStringLiteral("バージョン日付"));
    statusPanels->setText(2, QStringLiteral("デバッグ時間"));
    statusPanels->setText(4, QStringLiteral("現在の時間"));
    statusPanels->setText(appNamePanel, Record::initialAppName());
    column->addWidget(statusPanels);

    setCentralWidget(client);

    QWidget::setTabOrder(versionMenuButton, entryMenuButton);
    QWidget::setTabOrder(entryMenuButton, Ver);
    QWidget::setTabOrder(Ver, Debug);
    QWidget::setTabOrder(Debug, Document);
    versionMenuButton->setFocus();

    // activated is the user's choice only; the program's own changes of the
    // index do not raise it, so RefreshView never re-enters itself.
    connect(Ver, &QComboBox::activated, this, &TMainBody::VerSelect);
    connect(Debug, &QComboBox::activated, this, &TMainBody::DebugSelect);
    connect(Document, &MemoEdit::textEdited, this, &TMainBody::DocumentChange);
    // After the paste, so that the box does not stand in its way.
    connect(
        Document, &MemoEdit::refused, this,
        [this](const QString &characters, bool pasted) {
            if (pasted)
                m_prompts.notice(InputGuard::pasteRefusalText(characters));
        },
        Qt::QueuedConnection);
    versionMenuButton->installEventFilter(this);
    entryMenuButton->installEventFilter(this);
    connect(versionMenuButton, &QPushButton::clicked, this, &TMainBody::versionMenuClick);
    connect(entryMenuButton, &QPushButton::clicked, this, &TMainBody::entryMenuClick);
}

void TMainBody::buildPopups()
{
    VerPopup = new QMenu(this);
    VerPopup->setObjectName(QStringLiteral("VerPopup"));
    AddVer = menuItem(VerPopup, QStringLiteral("AddVer"), QStringLiteral("追加(&A)"));
    DelVer = menuItem(VerPopup, QStringLiteral("DelVer"), QStringLiteral("削除(&D)"));
    NameVer = menuItem(VerPopup, QStringLiteral("NameVer"), QStringLiteral("名前変更(&N)"));
    DateVer = menuItem(VerPopup, QStringLiteral("DateVer"), QStringLiteral("日付変更(&M)"));
    connect(AddVer, &QAction::triggered, this, &TMainBody::AddVerClick);
    connect(DelVer, &QAction::triggered, this, &TMainBody::DelVerClick);
    connect(NameVer, &QAction::triggered, this, &TMainBody::NameVerClick);
    connect(DateVer, &QAction::triggered, this, &TMainBody::DateVerClick);

    DebPopup = new QMenu(this);
    DebPopup->setObjectName(QStringLiteral("DebPopup"));
    AddDeb = menuItem(DebPopup, QStringLiteral("AddDeb"), QStringLiteral("追加(&A)"));
    DelDeb = menuItem(DebPopup, QStringLiteral("DelDeb"), QStringLiteral("削除(&D)"));
    DateDeb = menuItem(DebPopup, QStringLiteral("DateDeb"), QStringLiteral("日付変更(&M)"));
    connect(AddDeb, &QAction::triggered, this, &TMainBody::AddDebClick);
    // The two additions by key from anywhere in the window, shown in the menus.
    AddDeb->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    AddVer->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    addActions({AddDeb, AddVer});
    connect(DelDeb, &QAction::triggered, this, &TMainBody::DelDebClick);
    connect(DateDeb, &QAction::triggered, this, &TMainBody::DateDebClick);

    // One undo for both menus, last delete first; Ctrl+Z in either selector.
    UndoDel = new QAction(QStringLiteral("元に戻す(&U)"), this);
    UndoDel->setObjectName(QStringLiteral("UndoDel"));
    UndoDel->setShortcut(QKeySequence::Undo);
    UndoDel->setShortcutContext(Qt::WidgetShortcut);
    UndoDel->setEnabled(false);
    for (QWidget *where : std::initializer_list<QWidget *>{VerPopup, DebPopup, Ver, Debug}) {
        if (auto *popup = qobject_cast<QMenu *>(where))
            popup->addSeparator();
        where->addAction(UndoDel);
    }
    connect(UndoDel, &QAction::triggered, this, &TMainBody::UndoDelClick);
}

void TMainBody::buildSearch()
{
    m_find = new QAction(findPicture(), QStringLiteral("検索(&F)..."), this);
    m_find->setObjectName(QStringLiteral("Find"));
    m_find->setShortcut(QKeySequence::Find);
    m_find->setShortcutContext(Qt::WindowShortcut);
    // Beside Open, which it also is.
    menu->application->insertAction(menu->save, m_find);
    addAction(m_find);
    connect(m_find, &QAction::triggered, this, [this] { m_searchPanel->popUp(); });
}

SearchPanel *TMainBody::makeSearchPanel()
{
    auto *panel = new SearchPanel(m_record, this);
    connect(panel, &SearchPanel::chosen, this, &TMainBody::openFound);
    return panel;
}

void TMainBody::setDialogs(const Dialogs &dialogs)
{
    m_dialogs = dialogs;
    m_report.reset();
    if (dialogs.outSetForm && dialogs.inputForm)
        m_report = std::make_unique<ReportCommands>(m_record, *dialogs.outSetForm, *dialogs.inputForm,
                                                    m_prompts, this);
}

void TMainBody::setDialogRunner(DialogRunner runner)
{
    m_dialogRunner = std::move(runner);
}

void TMainBody::setMenuRunner(MenuRunner runner)
{
    m_menuRunner = std::move(runner);
}

bool TMainBody::confirmed(QDialog &dialog)
{
    return m_dialogRunner(dialog) == SmallDialog::mrOk;
}

void TMainBody::setWindowHeight(int wanted)
{
    const int height = std::max(wanted, windowHeight);
    if (m_bar.screen.isEmpty()) {
        resize(width(), height);
        return;
    }
    // Never past the screen's edge on the side away from the bar.
    const bool barAbove = barInUpperHalf(m_bar.top, m_bar.height, m_bar.screen);
    const int room =
        barAbove ? m_bar.screen.bottom() + 1 - (m_bar.top + m_bar.height) : m_bar.top - m_bar.screen.top();
    resize(width(), std::max(windowHeight, std::min(height, room)));
    placeAgainstBar(m_bar.top, m_bar.height, m_bar.screen);
}

void TMainBody::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeHeightGrip();
}

void TMainBody::placeHeightGrip()
{
    const bool barAbove = m_bar.screen.isEmpty() || barInUpperHalf(m_bar.top, m_bar.height, m_bar.screen);
    m_heightGrip->setDirection(barAbove ? 1 : -1);
    m_heightGrip->setGeometry(0, barAbove ? height() - edgeGrip : 0, width(), edgeGrip);
    m_heightGrip->raise();
}

void TMainBody::placeAgainstBar(int barTop, int barHeight, const QRect &screen)
{
    m_bar = {barTop, barHeight, screen};
    const bool barAbove = barInUpperHalf(barTop, barHeight, screen);
    const int y = barAbove ? barTop + barHeight : barTop - height();
    // As wide as the screen, whatever the controls would need: on a narrow
    // screen (a large scale factor) they are cut off at the right rather
    // than the window running past the screen's edge.
    setMinimumWidth(std::min(minimumSizeHint().width(), screen.width()));
    setGeometry(screen.left(), y, screen.width(), height());
    // The bar may have moved to the other edge without a change of size.
    placeHeightGrip();
}

void TMainBody::FormCreate(int barTop, int barHeight, const QRect &screen)
{
    placeAgainstBar(barTop, barHeight, screen);
    // A record stored under the initial name by an earlier run is not
    // overwritten by this run's fresh record: that one gets a free name.
    if (QFileInfo::exists(m_record.recordPath()))
        m_record.setAppName(m_record.freshAppName());
    m_record.ResetRecord();
}

void TMainBody::FormDestroy()
{
    if (std::exchange(m_finished, true))
        return;
    // The save below takes the waiting one's place; its box must not let
    // the timer run another.
    m_autoSave->stop();
    // The program ends now: what could not go to its file goes somewhere
    // else, and the user is told where.
    if (const Result saved = m_record.SaveAtEnd(m_rescueFolders); !saved)
        m_prompts.error(saved.error);
}

void TMainBody::connectMainMenu()
{
    connect(menu->open, &QAction::triggered, this, &TMainBody::OpenClick);
    connect(menu->save, &QAction::triggered, this, &TMainBody::SaveClick);
    connect(menu->history, &QAction::triggered, this, &TMainBody::HistoryClick);
    connect(menu->rename, &QAction::triggered, this, &TMainBody::RenameClick);
    connect(menu->information, &QAction::triggered, this, &TMainBody::InformationClick);
    connect(menu->newRecord, &QAction::triggered, this, &TMainBody::NewClick);
    connect(menu->exit, &QAction::triggered, this, &TMainBody::ExitClick);
    connect(menu->registerStartup, &QAction::triggered, this, &TMainBody::RegisterStartupClick);
    connect(menu->unregisterStartup, &QAction::triggered, this, &TMainBody::UnregisterStartupClick);
    connect(menu->outputFile, &QAction::triggered, this, &TMainBody::OutputClick);
    connect(menu->trialOutput, &QAction::triggered, this, &TMainBody::TrialOutputClick);
    connect(menu->outputSettings, &QAction::triggered, this, &TMainBody::OutputSettingsClick);
    connect(menu->about, &QAction::triggered, this, &TMainBody::AboutClick);
    connect(menu->makerPage, &QAction::triggered, this, &TMainBody::MakerPageClick);
    connect(menu->mailMaker, &QAction::triggered, this, &TMainBody::MailMakerClick);
}

bool TMainBody::shown(const Result &saved)
{
    m_autoSave->commandSaved(saved);
    if (!saved)
        m_prompts.error(saved.error);
    return saved.ok;
}

void TMainBody::setAutoSaveDelays(int afterLastChangeMs, int latestMs)
{
    m_autoSave->setDelays(afterLastChangeMs, latestMs);
}

QTimer *TMainBody::autoSaveTimer() const
{
    return m_autoSave->timer();
}

void TMainBody::autoSave()
{
    m_autoSave->save();
}

void TMainBody::OpenClick()
{
    TFileForm *form = m_dialogs.fileForm;
    if (!form || !confirmed(*form) || form->fileName().isEmpty())
        return;
    const QString name = applicationNameOf(form->fileName());
    if (const Result taken = takeAsRecordFile(form->fileName(), m_record.recordPath(name)); !taken) {
        m_prompts.error(taken.error);
        return;
    }
    openRecord(name);
}

bool TMainBody::openRecord(const QString &name)
{
    if (!shown(m_record.SaveUnlessUntouched()))
        return false;
    if (const Result loaded = m_record.LoadRecord(name); !loaded) {
        m_prompts.error(loaded.error);
        return false;
    }
    return true;
}

void TMainBody::openFound(const SearchHit &hit)
{
    if (hit.appName != m_record.AppName() && !openRecord(hit.appName))
        return;
    showFound(hit);
}

void TMainBody::showFound(const SearchHit &hit)
{
    // The record may have changed since it was searched: an entry no longer
    // there is not shown.
    const QList<TVersion> &versions = m_record.Versions();
    if (hit.version >= versions.size() || hit.entry >= versions[hit.version].Debugs.size())
        return;
    Ver->setCurrentIndex(hit.version);
    RefreshView(ViewMode::keep, ViewMode::first);
    Debug->setCurrentIndex(hit.entry);
    RefreshView(ViewMode::keep, ViewMode::keep);
    const QString &text = versions[hit.version].Debugs[hit.entry].Text;
    selectInMemo(*Document, text, hit.textFrom, hit.textLength);
    Document->setFocus(Qt::OtherFocusReason);
}

void TMainBody::SaveClick()
{
    shown(m_record.SaveRecord());
}

void TMainBody::HistoryClick()
{
    THistoryForm form(m_record, this);
    const std::optional<RecordHistory::Snapshot> chosen = confirmed(form) ? form.chosen() : std::nullopt;
    if (!chosen)
        return;
    const ResultOf<QString> copy =
        RecordHistory::bringBack(m_record.programDir(), m_record.AppName(), *chosen);
    if (!copy) {
        m_prompts.error(copy.error);
        return;
    }
    openRecord(copy.value);
}

void TMainBody::RenameClick()
{
    const QString oldName = m_record.AppName();
    const std::optional<QString> typed = m_prompts.input(renameCaption, renamePrompt, oldName);
    if (!typed)
        return;
    const QString &name = *typed;
    // A name whose file cannot be written (no file name here, a read-only
    // file, a folder) would lose the record at the end, or the old file with
    // it: it is refused before anything is asked or changed.
    if (const Result writable = m_record.canSaveAs(name); !writable) {
        m_prompts.error(writable.error);
        return;
    }
    const QString oldPath = m_record.recordPath(oldName);
    const QString newPath = m_record.recordPath(name);
    // Read before anything is written: under the same name the file is its
    // own source. Information that cannot be read cannot go with the record.
    ProfileFile oldFile(oldPath);
    if (const Result read = oldFile.load(); !read) {
        m_prompts.error(read.error);
        return;
    }
    // The folder is asked afresh, and the file system compares the names.
    if (QFileInfo::exists(newPath) && m_prompts.warningYesCancel(overwriteQuestion) != Prompts::Answer::Yes)
        return;
    // A record begun with New and never saved has no old file to delete.
    const bool deleteOld = QFileInfo::exists(oldPath) &&
                           m_prompts.confirmYesNo(oldName + deleteOldQuestion) == Prompts::Answer::Yes;
    const bool sameFile =
        name == oldName || (QFileInfo::exists(newPath) && QFileInfo(oldPath) == QFileInfo(newPath));
    m_record.setAppName(name);
    RefreshView(ViewMode::keep, ViewMode::keep);
    // The information goes with the record in the same write, and the old
    // file goes only once the record is safe under the new name.
    const Result saved = m_record.SaveRecord([&](ProfileFile &file) {
        if (!sameFile)
            AppInformationFile::carry(oldFile, file);
    });
    if (!shown(saved) || !deleteOld || sameFile)
        return;
    if (!QFile::remove(oldPath))
        m_prompts.notice(deleteOldFailed);
}

void TMainBody::InformationClick()
{
    if (m_dialogs.inputForm)
        confirmed(*m_dialogs.inputForm);
}

void TMainBody::NewClick()
{
    if (!shown(m_record.SaveUnlessUntouched()))
        return;
    // The fresh record gets a name of its own, so that its next save cannot
    // go over the record that was open.
    m_record.setAppName(m_record.freshAppName());
    m_record.ResetRecord();
}

void TMainBody::ExitClick()
{
    Q_EMIT exitRequested();
}

void TMainBody::RegisterStartupClick()
{
    if (!m_startup)
        return;
    const Prompts::OnScreen onScreen(m_prompts);
    if (m_prompts.warningYesCancel(registerQuestion.arg(m_startup->storeDescription())) !=
        Prompts::Answer::Yes)
        return;
    if (const Result added = m_startup->add(); added)
        m_prompts.notice(registered);
    else if (!added.error.isEmpty())
        m_prompts.error(added.error);
}

void TMainBody::UnregisterStartupClick()
{
    if (!m_startup)
        return;
    const Prompts::OnScreen onScreen(m_prompts);
    if (m_prompts.warningYesCancel(unregisterQuestion) != Prompts::Answer::Yes)
        return;
    m_prompts.notice(m_startup->remove() ? unregistered : unregisterFailed);
}

void TMainBody::OutputClick()
{
    if (m_report)
        m_report->OutputClick();
}

void TMainBody::TrialOutputClick()
{
    if (m_report)
        m_report->TrialOutputClick();
}

void TMainBody::OutputSettingsClick()
{
    if (m_dialogs.outSetForm)
        confirmed(*m_dialogs.outSetForm);
}

void TMainBody::AboutClick()
{
    if (m_dialogs.aboutBox)
        confirmed(*m_dialogs.aboutBox);
}

void TMainBody::MakerPageClick()
{
    m_urlOpener(QUrl(QString::fromLatin1(MakerContact::kPage)));
}

void TMainBody::MailMakerClick()
{
    m_urlOpener(QUrl(QString::fromLatin1(MakerContact::kMail)));
}

void TMainBody::RefreshView(ViewMode versionMode, ViewMode debugMode)
{
    const QList<TVersion> &versions = m_record.Versions();

    const int keptVersion = Ver->currentIndex();
    Ver->clear();
    for (const TVersion &v : versions)
        Ver->addItem(v.Name);
    Ver->setCurrentIndex(pick(versionMode, keptVersion, Ver->count()));

    const int keptDebug = Debug->currentIndex();
    Debug->clear();
    const int vi = versionIndex();
    if (vi >= 0)
        for (qsizetype k = 1; k <= versions[vi].Debugs.size(); ++k)
            Debug->addItem(QStringLiteral("No %1").arg(k));
    Debug->setCurrentIndex(pick(debugMode, keptDebug, Debug->count()));

    statusPanels->setText(appNamePanel, m_record.AppName());

    const int di = debugIndex();
    const TDebug *entry = di >= 0 ? &versions[vi].Debugs[di] : nullptr;
    Document->setReadOnly(!entry);
    showEntryDocument(vi, di);
    m_entrySync.reset(Document->textLength(), entry ? entry->Text.size() : 0);

    const DateText &dates = m_record.dateText();
    statusPanels->setText(versionDatePanel, vi >= 0 ? dates.format(versions[vi].Date) : QString());
    statusPanels->setText(debugDatePanel, entry ? dates.format(entry->Date) : QString());
}

void TMainBody::showEntryDocument(int vi, int di)
{
    if (di < 0) {
        if (!m_blankDocument)
            m_blankDocument = Document->newDocument(QString(), this);
        Document->setDocument(m_blankDocument);
        return;
    }
    // Each entry keeps its own document, and with it its own undo history;
    // one whose text changed behind the memo's back starts afresh.
    const QString &text = m_record.Versions()[vi].Debugs[di].Text;
    const QString lf = LineBreaks::toLf(text);
    QTextDocument *doc = m_documents.find(vi, di);
    if (doc && MemoEdit::textOf(doc) == lf) {
        m_documents.shown(doc);
    } else {
        doc = Document->newDocument(lf, this);
        m_documents.keep(vi, di, doc);
        // A text the memo reads otherwise than it was given (a lone CR)
        // becomes the entry's text as the memo reads it.
        if (const QString read = MemoEdit::textOf(doc); read != lf)
            m_record.SetDebugText(vi, di, LineBreaks::toCrLf(read));
    }
    if (Document->document() != doc)
        Document->setDocument(doc);
}

void TMainBody::setClockText(const QString &text)
{
    statusPanels->setText(clockPanel, text);
}

QString TMainBody::panelText(int panel) const
{
    return statusPanels->text(panel);
}

int TMainBody::versionIndex() const
{
    const int i = Ver->currentIndex();
    return i >= 0 && i < m_record.Versions().size() ? i : -1;
}

int TMainBody::debugIndex() const
{
    const int i = versionIndex();
    const int j = Debug->currentIndex();
    return i >= 0 && j >= 0 && j < m_record.Versions()[i].Debugs.size() ? j : -1;
}

QString TMainBody::memoText() const
{
    return LineBreaks::toCrLf(Document->text());
}

void TMainBody::VerSelect()
{
    RefreshView(ViewMode::keep, ViewMode::first);
}

void TMainBody::DebugSelect()
{
    RefreshView(ViewMode::keep, ViewMode::keep);
}

void TMainBody::DocumentChange(qsizetype at, qsizetype removed, const QString &added)
{
    const int i = versionIndex();
    const int j = debugIndex();
    if (j < 0)
        return;
    EntryTextSync::Change change;
    if (m_entrySync.change(m_record.Versions()[i].Debugs[j].Text, at, removed, added, change)) {
        m_record.ReplaceInDebugText(i, j, change.from, change.length, change.text);
        return;
    }
    m_record.SetDebugText(i, j, memoText());
    m_entrySync.reset(Document->textLength(), m_record.Versions()[i].Debugs[j].Text.size());
}

void TMainBody::versionMenuClick()
{
    m_menuRunner(*VerPopup, popupPlace(*versionMenuButton));
}

void TMainBody::entryMenuClick()
{
    m_menuRunner(*DebPopup, popupPlace(*entryMenuButton));
}

QPoint TMainBody::popupPlace(const QPushButton &button) const
{
    // Pressed by key, the pointer may be anywhere: the menu drops under the button.
    if (m_pressedByKey == &button)
        return button.mapToGlobal(QPoint(0, button.height()));
    return QCursor::pos();
}

bool TMainBody::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == versionMenuButton || watched == entryMenuButton) {
        if (event->type() == QEvent::KeyPress)
            m_pressedByKey = static_cast<QPushButton *>(watched);
        else if (event->type() == QEvent::MouseButtonPress)
            m_pressedByKey = nullptr;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainBody::AddVerClick()
{
    TVerForm *form = m_dialogs.verForm;
    if (!form || !confirmed(*form))
        return;
    const auto n = form->numbers();
    m_record.AddVersion(n[0], n[1], n[2], n[3]);
    RefreshView(ViewMode::last, ViewMode::first);
}

void TMainBody::DelVerClick()
{
    if (Ver->count() == 1) {
        m_prompts.notice(lastOneText);
        return;
    }
    const int i = versionIndex();
    if (i < 0 || m_record.Versions().size() < 2)
        return;
    if (m_prompts.warningYesNo(deleteQuestion) != Prompts::Answer::Yes)
        return;
    m_deleted.versionDeleted(i, m_record.Versions()[i]);
    m_record.DeleteVersion(i);
    m_documents.versionRemoved(i);
    UndoDel->setEnabled(!m_deleted.isEmpty());
    RefreshView(ViewMode::first, ViewMode::first);
}

void TMainBody::NameVerClick()
{
    TVerForm *form = m_dialogs.verForm;
    const int i = versionIndex();
    if (!form || i < 0)
        return;
    // The name being changed, not the numbers typed last for another one.
    if (const auto current = TVerForm::numbersOf(m_record.Versions()[i].Name))
        form->setNumbers(*current);
    if (!confirmed(*form))
        return;
    const auto n = form->numbers();
    m_record.SetVersionName(i, n[0], n[1], n[2], n[3]);
    RefreshView(ViewMode::keep, ViewMode::keep);
}

void TMainBody::DateVerClick()
{
    TCalForm *form = m_dialogs.calForm;
    const int i = versionIndex();
    if (!form || i < 0)
        return;
    form->setDate(m_record.Versions()[i].Date);
    if (!confirmed(*form))
        return;
    m_record.SetVersionDate(i, form->date());
    RefreshView(ViewMode::keep, ViewMode::keep);
}

void TMainBody::AddDebClick()
{
    const int i = versionIndex();
    if (i < 0)
        return;
    m_record.AddDebug(i);
    RefreshView(ViewMode::keep, ViewMode::last);
    // Typing replaces the default text of the new entry.
    Document->selectAll();
    Document->setFocus(Qt::OtherFocusReason);
}

void TMainBody::DelDebClick()
{
    if (Debug->count() == 1) {
        m_prompts.notice(lastOneText);
        return;
    }
    const int i = versionIndex();
    const int j = debugIndex();
    if (j < 0 || m_record.Versions()[i].Debugs.size() < 2)
        return;
    if (m_prompts.warningYesNo(deleteQuestion) != Prompts::Answer::Yes)
        return;
    m_deleted.entryDeleted(i, j, m_record.Versions()[i].Debugs[j]);
    m_record.DeleteDebug(i, j);
    m_documents.entryRemoved(i, j);
    UndoDel->setEnabled(!m_deleted.isEmpty());
    RefreshView(ViewMode::keep, ViewMode::first);
}

void TMainBody::UndoDelClick()
{
    const std::optional<DeletedItems::Place> back = m_deleted.restoreLast(m_record);
    UndoDel->setEnabled(!m_deleted.isEmpty());
    if (!back)
        return;
    if (back->entry < 0)
        m_documents.versionInserted(back->version);
    else
        m_documents.entryInserted(back->version, back->entry);
    Ver->setCurrentIndex(back->version);
    RefreshView(ViewMode::keep, ViewMode::first);
    if (back->entry >= 0) {
        Debug->setCurrentIndex(back->entry);
        RefreshView(ViewMode::keep, ViewMode::keep);
    }
}

void TMainBody::DateDebClick()
{
    TCalForm *form = m_dialogs.calForm;
    const int i = versionIndex();
    const int j = debugIndex();
    if (!form || j < 0)
        return;
    form->setDate(m_record.Versions()[i].Debugs[j].Date);
    if (!confirmed(*form))
        return;
    m_record.SetDebugDate(i, j, form->date());
    RefreshView(ViewMode::keep, ViewMode::keep);
}
