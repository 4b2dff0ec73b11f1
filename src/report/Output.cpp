/*
 * Runs the output settings dialog: six templates on two pages and the report's choices on a third.
 * The constructor builds the controls with default values; each time the program shows the dialog,
 * FormShow reads the settings file into them, and OK writes them back. Between those moments the
 * controls are the only store: templates and choices read them, setTemplates and setChoices fill
 * them. Template sets go through the same templates and setTemplates, so a loaded set reaches the
 * settings file only with OK. Failures are shown through m_prompts.
 */
#include "Output.h"

#include "DialogWindows.h"
#include "InputGuard.h"
#include "LineBreaks.h"
#include "ProfileFile.h"
#include "Prompts.h"
#include "Record.h"
#include "UiSetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int clientWidth = 626;
constexpr int clientHeight = 519;
constexpr int buttonStripWidth = 96;
constexpr int headingHeight = 17;

// Tokens and their meanings, shown as they stand in the status bar; nothing here parses them.
const QString legendFrame = QStringLiteral(
    "%APPNAME%アプリケーション名%CREATOR%開発者%COMPANY%会社名%INFO%説明%COMMENT%コメント%OTHER1%その他１");
const QString legendSeparator = QStringLiteral("%N%改行");
const QString legendVersion = QStringLiteral("%NAME%バージョン名%DATE%バージョン日付");
const QString legendEntry = QStringLiteral("%NUMBER%番号%DATE%デバッグ日付");

// A tab page of headed editors, one under the other.
QWidget *editorPage(const char *name)
{
    // Made without a parent: addTab takes the page over. Its vertical layout is what heading,
    // addMemo and addEdit append to, so the order of their calls is the order on the page.
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    return page;
}

// The page must come from editorPage, because its layout is cast to QBoxLayout unchecked.
QLabel *heading(QWidget *page, const char *name, const QString &caption)
{
    // A gap parts each heading from the editor above it.
    auto *layout = static_cast<QBoxLayout *>(page->layout());
    if (layout->count() > 0)
        layout->addSpacing(4);
    auto *panel = new QLabel(caption, page);
    panel->setObjectName(QLatin1String(name));
    panel->setFixedHeight(headingHeight);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A label does not paint its own background by default; without this the green below would not
    // show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0xFF, 0x00));
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);
    layout->addWidget(panel);
    return panel;
}

// The id is the int value of the enum the group stands for. choices casts the checked id back to
// that enum and setChoices finds the button by it, so the ids must match the enum values.
QRadioButton *choice(QButtonGroup *group, int id, const char *name, const QString &caption)
{
    auto *button = new QRadioButton(caption);
    button->setObjectName(QLatin1String(name));
    group->addButton(button, id);
    return button;
}

QComboBox *versionList(const char *name)
{
    auto *list = new QComboBox;
    list->setObjectName(QLatin1String(name));
    // The width follows these 12 characters and not the longest item, so a long version name
    // cannot push the fixed-size dialog's layout apart.
    list->setMinimumContentsLength(12);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return list;
}

QDateEdit *dayEdit(const char *name)
{
    // Today is only a starting day for the user: it counts for nothing until the box beside the
    // edit is ticked.
    auto *edit = new QDateEdit(QDate::currentDate());
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    return edit;
}

// The name shown in a version list, put in when the record lacks it so
// that a stored choice is never changed by a showing.
void selectVersion(QComboBox *list, const QString &name)
{
    // With the items "1.0" and "1.1", the name "0.9" is appended and chosen at index 2. An empty
    // name is not appended and falls to index 0; in an empty list that leaves nothing selected and
    // an empty text.
    int at = list->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0 && !name.isEmpty()) {
        list->addItem(name);
        at = list->count() - 1;
    }
    // Nothing chosen yet: the first version, so a list never shows blank.
    list->setCurrentIndex(std::max(at, 0));
}

// The editors speak CR LF; the widget holds LF.
QString fromEditor(const QPlainTextEdit *memo)
{
    return LineBreaks::toCrLf(memo->toPlainText());
}

} // namespace

TOutSetForm::TOutSetForm(QString programDir, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_programDir(std::move(programDir)), m_prompts(prompts)
{
    setObjectName(QStringLiteral("OutSetForm"));
    setWindowTitle(QStringLiteral("出力設定"));
    // CustomizeWindowHint drops the default title bar hints, so only the title and the close
    // button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFont(QFont(QString::fromUtf16(UiSetup::kProportionalFont), 9));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    body->addWidget(m_pages);

    auto *whole = editorPage("TabSheet1");
    heading(whole, "Panel1", QStringLiteral("本体の前部分"));
    m_before = addMemo(whole, "Before", legendFrame);
    heading(whole, "Panel2", QStringLiteral("本体の後部分"));
    m_after = addMemo(whole, "After", legendFrame);
    m_pages->addTab(whole, QStringLiteral("全体"));

    auto *centre = editorPage("TabSheet2");
    heading(centre, "Panel3", QStringLiteral("バージョンごとの区切り"));
    m_verSepa = addEdit(centre, "VerSepa", legendSeparator);
    heading(centre, "Panel4", QStringLiteral("デバッグごとの区切り"));
    m_debSepa = addEdit(centre, "DebSepa", legendSeparator);
    heading(centre, "Panel5", QStringLiteral("バージョン書式"));
    m_verFont = addMemo(centre, "VerFont", legendVersion);
    heading(centre, "Panel6", QStringLiteral("個別の書式"));
    m_debFont = addMemo(centre, "DebFont", legendEntry);
    m_pages->addTab(centre, QStringLiteral("中心部"));
    // The report's choices on a page of their own: the two pages above keep
    // every control where it was.
    m_pages->addTab(reportPage(), QStringLiteral("レポート"));

    auto *strip = new QWidget(this);
    strip->setFixedWidth(buttonStripWidth);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(10, 24, 10, 8);
    stripLayout->setSpacing(8);
    auto *ok = new QPushButton(QStringLiteral("OK"), strip);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), strip);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    stripLayout->addWidget(ok);
    stripLayout->addWidget(cancel);
    stripLayout->addStretch();
    body->addWidget(strip);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    // The longest legend is wider than the dialog in the proportional font
    // here; in the editors' fixed-pitch font it fits whole.
    m_status->setFont(QFont(QString::fromUtf16(UiSetup::kFixedFont), 9));
    outer->addWidget(m_status);

    // OK closes even when the store fails: the error box has told why.
    connect(ok, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Needs all six editors, so it comes after both template pages are built. These defaults stay
    // visible if the settings file cannot be read at the first show.
    setTemplates(OutputTemplates::defaults());
    m_pages->setCurrentIndex(0);
    // The status bar stays empty until the user enters an editor.
    m_pages->setFocus();
    setFixedSize(clientWidth, clientHeight);
}

TOutSetForm::TOutSetForm(const Record &record, Prompts &prompts, QWidget *parent)
    : TOutSetForm(record.programDir(), prompts, parent)
{
    // Set after the other constructor has filled the version lists, so they do not show the
    // record's versions yet; the setChoices of a successful FormShow adds them. The pointer is
    // used at every later filling, so the record must outlive the dialog.
    m_record = &record;
}

// Builds the report tab and everything choices and setChoices touch, so neither may be called
// before it. It also sets m_setFile, through which the template set buttons ask for a path.
QWidget *TOutSetForm::reportPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);

    using Scope = ReportChoices::Scope;
    auto *scopeBox = new QGroupBox(QStringLiteral("範囲"), page);
    auto *scopeGrid = new QGridLayout(scopeBox);
    m_scope = new QButtonGroup(this);
    m_version = versionList("ScopeVersion");
    m_from = versionList("ScopeFrom");
    m_to = versionList("ScopeTo");
    m_sinceOn = new QCheckBox;
    m_sinceOn->setObjectName(QStringLiteral("ScopeSinceOn"));
    m_sinceOn->setToolTip(QStringLiteral("始めの日を指定する"));
    // The box has no caption, so a screen reader would otherwise have no name to read out.
    m_sinceOn->setAccessibleName(m_sinceOn->toolTip());
    m_since = dayEdit("ScopeSince");
    m_untilOn = new QCheckBox;
    m_untilOn->setObjectName(QStringLiteral("ScopeUntilOn"));
    m_untilOn->setToolTip(QStringLiteral("終わりの日を指定する"));
    m_untilOn->setAccessibleName(m_untilOn->toolTip());
    m_until = dayEdit("ScopeUntil");
    // Puts the radio button in column 0 and the controls that belong to it in a line in column 1.
    const auto row = [&](int r, QWidget *first, std::initializer_list<QWidget *> rest) {
        scopeGrid->addWidget(first, r, 0);
        auto *line = new QHBoxLayout;
        for (QWidget *w : rest)
            line->addWidget(w);
        line->addStretch();
        // The widgets in the line have no parent until now; nesting the line in the grid hands
        // them to the group box, which then owns them.
        scopeGrid->addLayout(line, r, 1);
    };
    row(0, choice(m_scope, int(Scope::Whole), "ScopeWhole", QStringLiteral("記録全体(&W)")), {});
    row(1, choice(m_scope, int(Scope::Version), "ScopeOneVersion", QStringLiteral("一つのバージョン(&V)")),
        {m_version});
    row(2, choice(m_scope, int(Scope::Versions), "ScopeVersions", QStringLiteral("バージョンの範囲(&R)")),
        {m_from, new QLabel(QStringLiteral("から")), m_to, new QLabel(QStringLiteral("まで"))});
    row(3, choice(m_scope, int(Scope::Dates), "ScopeDates", QStringLiteral("デバッグの日付(&D)")),
        {m_sinceOn, m_since, new QLabel(QStringLiteral("から")), m_untilOn, m_until,
         new QLabel(QStringLiteral("まで"))});
    scopeGrid->setColumnStretch(1, 1);
    layout->addWidget(scopeBox);
    // A day edit is live only while its box is ticked: no tick, no limit.
    connect(m_sinceOn, &QCheckBox::toggled, m_since, &QWidget::setEnabled);
    connect(m_untilOn, &QCheckBox::toggled, m_until, &QWidget::setEnabled);

    using Order = ReportChoices::Order;
    auto *orderBox = new QGroupBox(QStringLiteral("各バージョンの中の順序"), page);
    auto *orderLine = new QHBoxLayout(orderBox);
    m_order = new QButtonGroup(this);
    orderLine->addWidget(choice(m_order, int(Order::Entry), "OrderEntry", QStringLiteral("入力順(&E)")));
    orderLine->addWidget(
        choice(m_order, int(Order::DateAscending), "OrderDate", QStringLiteral("日付の古い順(&O)")));
    orderLine->addWidget(
        choice(m_order, int(Order::DateDescending), "OrderDateDesc", QStringLiteral("日付の新しい順(&N)")));
    orderLine->addStretch();
    layout->addWidget(orderBox);

    using Encoding = ReportChoices::Encoding;
    auto *encodingBox = new QGroupBox(QStringLiteral("出力するファイルの文字コード"), page);
    auto *encodingGrid = new QGridLayout(encodingBox);
    m_encoding = new QButtonGroup(this);
    m_lineEnd = new QComboBox;
    m_lineEnd->setObjectName(QStringLiteral("LineEnd"));
    // The order counts: choices and setChoices take index 1 as CR LF.
    m_lineEnd->addItems({QStringLiteral("改行 LF"), QStringLiteral("改行 CR LF")});
    m_bom = new QCheckBox(QStringLiteral("BOM を付ける(&B)"));
    m_bom->setObjectName(QStringLiteral("Bom"));
    encodingGrid->addWidget(choice(m_encoding, int(Encoding::Cp932), "EncodingCp932",
                                   QStringLiteral("シフト JIS（コード ページ 932）、改行 CR LF(&J)")),
                            0, 0, 1, 4);
    encodingGrid->addWidget(
        choice(m_encoding, int(Encoding::Utf8), "EncodingUtf8", QStringLiteral("UTF-8(&U)")), 1, 0);
    encodingGrid->addWidget(m_lineEnd, 1, 1);
    encodingGrid->addWidget(m_bom, 1, 2);
    encodingGrid->setColumnStretch(3, 1);
    layout->addWidget(encodingBox);
    // Line end and BOM can be set for UTF-8 only. Disabling leaves their values in place, so going
    // to code page 932 and back loses nothing, and choices still reports them.
    const auto utf8Only = [this] {
        const bool utf8 = m_encoding->checkedId() == int(Encoding::Utf8);
        m_lineEnd->setEnabled(utf8);
        m_bom->setEnabled(utf8);
    };
    // Must be connected before the setChoices at the end of this method: checking the first button
    // there fires the signal and gives both controls their starting state. A change of button
    // fires twice, for the one left and the one taken; the last call sees the final choice.
    connect(m_encoding, &QButtonGroup::idToggled, this, utf8Only);

    auto *setBox = new QGroupBox(QStringLiteral("テンプレート集"), page);
    auto *setLine = new QHBoxLayout(setBox);
    auto *load = new QPushButton(QStringLiteral("読み込み(&L)"), setBox);
    load->setObjectName(QStringLiteral("LoadSet"));
    auto *menu = new QMenu(load);
    menu->setObjectName(QStringLiteral("LoadSetMenu"));
    // An empty path stands for the built-in defaults in loadTemplateSet.
    menu->addAction(QStringLiteral("標準"), this, [this] { loadTemplateSet(QString()); });
    // The path is captured by value, because the action runs long after the loop variable is gone.
    for (const TemplateSets::Shipped &set : TemplateSets::shipped())
        menu->addAction(set.title, this, [this, path = set.path] { loadTemplateSet(path); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("ファイルから(&F)..."), this, [this] {
        const QString path = m_setFile(false);
        // A cancelled dialog gives an empty path. Passed on, it would mean the built-in defaults
        // and wipe the user's templates, so it stops here.
        if (!path.isEmpty())
            loadTemplateSet(path);
    });
    load->setMenu(menu);
    auto *save = new QPushButton(QStringLiteral("ファイルに保存(&S)..."), setBox);
    save->setObjectName(QStringLiteral("SaveSet"));
    connect(save, &QPushButton::clicked, this, &TOutSetForm::saveTemplateSet);
    setLine->addWidget(load);
    setLine->addWidget(save);
    auto *note =
        new QLabel(QStringLiteral("読み込みで変わるのは「全体」と「中心部」のテンプレートだけです。"));
    note->setWordWrap(true);
    setLine->addWidget(note, 1);
    layout->addWidget(setBox);
    layout->addStretch();

    // Both loading from a file and saveTemplateSet ask through this function, so putting another
    // in its place replaces the dialog for both. It must return an empty string when the user
    // cancels.
    m_setFile = [this](bool saving) {
        return runSetFileDialog(saving);
    };
    // Gives every radio group a checked button; without one, checkedId would be -1 and choices
    // would cast that to an enum.
    setChoices(ReportChoices());
    return page;
}

QPlainTextEdit *TOutSetForm::addMemo(QWidget *page, const char *name, const QString &legend)
{
    auto *memo = new QPlainTextEdit(page);
    memo->setObjectName(QLatin1String(name));
    memo->setFont(QFont(QString::fromUtf16(UiSetup::kFixedFont), 9));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control instead of putting a tab character into the template.
    memo->setTabChangesFocus(true);
    InputGuard::guard(memo);
    // The filter and the legend belong together: eventFilter sees the editor gain focus, and
    // CompoEnter looks its legend up by the widget's pointer.
    memo->installEventFilter(this);
    m_legends.insert(memo, legend);
    page->layout()->addWidget(memo);
    return memo;
}

// Used for the two separators. A single line cannot hold a break, so the user writes one as the
// %N% of the legend, and the text needs no CR LF conversion in either direction.
QLineEdit *TOutSetForm::addEdit(QWidget *page, const char *name, const QString &legend)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QLatin1String(name));
    InputGuard::guard(edit);
    InputGuard::keepWhole(edit);
    edit->installEventFilter(this);
    m_legends.insert(edit, legend);
    page->layout()->addWidget(edit);
    return edit;
}

QString TOutSetForm::settingsPath() const
{
    return OutputSettingsFile::path(m_programDir);
}

Result TOutSetForm::FormShow()
{
    // A file that cannot be read leaves the controls as they were: they are
    // the templates' only other home, and defaults would pass for them.
    ProfileFile file(settingsPath());
    if (Result loaded = file.load(); !loaded)
        return loaded;
    // Both calls receive what the controls hold now, together with the loaded file. They run only
    // after a successful load, so a failed one changes no control.
    setTemplates(OutputSettingsFile::reload(file, templates()));
    setChoices(ReportChoicesFile::reload(file, choices()));
    return Result::success();
}

void TOutSetForm::OKBtnClick()
{
    // The file is replaced whole or not at all; a template it cannot hold
    // stops the store before anything is written.
    const Result stored = ProfileFile::update(settingsPath(), [this](ProfileFile &file) {
        if (const Result t = OutputSettingsFile::store(file, templates()); !t)
            return t;
        // Until the user makes a choice of their own, the file stays as the
        // templates alone have always made it; a version shown in a list
        // is no choice.
        ReportChoices untouched;
        untouched.version = m_version->currentText();
        untouched.from = m_from->currentText();
        untouched.to = m_to->currentText();
        // Both conditions are needed. Once the file has a stored scope, even default choices are
        // written; otherwise a user going back to the defaults would find the old choices again at
        // the next show.
        if (choices() == untouched && !file.contains("report", "scope"))
            return Result::success();
        return ReportChoicesFile::store(file, choices());
    });
    if (!stored)
        m_prompts.error(stored.error);
}

// Reads the file without touching the controls, so edits in an open dialog are not disturbed. When
// the file cannot be loaded, the choices in the controls are the answer.
ReportChoices TOutSetForm::storedChoices() const
{
    ProfileFile file(settingsPath());
    if (!file.load())
        return choices();
    return ReportChoicesFile::reload(file, choices());
}

ReportChoices TOutSetForm::choices() const
{
    ReportChoices c;
    c.scope = ReportChoices::Scope(m_scope->checkedId());
    c.version = m_version->currentText();
    c.from = m_from->currentText();
    c.to = m_to->currentText();
    // An unticked box gives a null date, which means no limit, whatever day the edit still shows.
    // setChoices reads a null date the same way.
    c.since = m_sinceOn->isChecked() ? m_since->date() : QDate();
    c.until = m_untilOn->isChecked() ? m_until->date() : QDate();
    c.order = ReportChoices::Order(m_order->checkedId());
    c.encoding = ReportChoices::Encoding(m_encoding->checkedId());
    c.crlf = m_lineEnd->currentIndex() == 1;
    c.bom = m_bom->isChecked();
    return c;
}

void TOutSetForm::setChoices(const ReportChoices &c)
{
    // button returns null for an id the group does not have, so scope, order and encoding must
    // each be a value that reportPage made a button for.
    m_scope->button(int(c.scope))->setChecked(true);
    fillVersionLists(c);
    m_sinceOn->setChecked(!c.since.isNull());
    // The toggled signal alone is not enough: it stays silent when the tick does not change. A
    // null day meeting a box already unticked would leave a new edit enabled.
    m_since->setEnabled(!c.since.isNull());
    // A null date is not a day the edit can show, so it keeps the one it has.
    if (!c.since.isNull())
        m_since->setDate(c.since);
    m_untilOn->setChecked(!c.until.isNull());
    m_until->setEnabled(!c.until.isNull());
    if (!c.until.isNull())
        m_until->setDate(c.until);
    m_order->button(int(c.order))->setChecked(true);
    m_encoding->button(int(c.encoding))->setChecked(true);
    m_lineEnd->setCurrentIndex(c.crlf ? 1 : 0);
    m_bom->setChecked(c.bom);
}

void TOutSetForm::fillVersionLists(const ReportChoices &c)
{
    QStringList names;
    // Without a record the lists offer just the stored names. With one, the names come in the
    // record's order, and a name used by several versions appears once.
    if (m_record)
        for (const TVersion &v : m_record->Versions())
            if (!names.contains(v.Name))
                names << v.Name;
    const std::pair<QComboBox *, QString> lists[] = {{m_version, c.version}, {m_from, c.from}, {m_to, c.to}};
    for (const auto &[list, chosen] : lists) {
        // Each list is filled afresh and then given its own chosen name, so a stored name the
        // record lacks appears only in the list that stored it. The choices come from c and not
        // from the lists, since clear drops the current selection.
        list->clear();
        list->addItems(names);
        selectVersion(list, chosen);
    }
}

void TOutSetForm::loadTemplateSet(const QString &path)
{
    if (path.isEmpty()) {
        setTemplates(OutputTemplates::defaults());
        return;
    }
    // A set that fails to load leaves the editors as they were, as setTemplates is reached only
    // with a good result.
    const ResultOf<OutputTemplates> set = TemplateSets::load(path, templates());
    if (!set) {
        m_prompts.error(set.error);
        return;
    }
    setTemplates(set.value);
}

void TOutSetForm::saveTemplateSet()
{
    const QString path = m_setFile(true);
    if (path.isEmpty())
        return;
    // Saves what the editors show now, including edits not yet confirmed with OK. The settings
    // file is not involved.
    if (const Result saved = TemplateSets::save(path, templates()); !saved)
        m_prompts.error(saved.error);
}

QString TOutSetForm::runSetFileDialog(bool save)
{
    QFileDialog dialog(this, save ? QStringLiteral("テンプレート集の保存")
                                  : QStringLiteral("テンプレート集の読み込み"));
    dialog.setObjectName(QStringLiteral("SetFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Loading accepts only a file that exists, while saving also takes a new name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without a suffix gets this one: "letter" becomes "letter.ini".
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    dialog.setNameFilters({QStringLiteral("テンプレート集(*.ini)"), QStringLiteral("全てのファイル(*.*)")});
    DialogWindows::matchEveryFile(dialog, QStringLiteral("全てのファイル"));
    dialog.setDirectory(m_programDir);
    // The empty string tells the callers that no file was chosen; each of them tests for it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TOutSetForm::CompoEnter(QWidget *editor)
{
    // A widget without a legend leaves the message as it is. The message has no time limit and is
    // not cleared when focus leaves, so the legend of the last editor entered stays.
    const auto legend = m_legends.constFind(editor);
    if (legend != m_legends.constEnd())
        m_status->showMessage(*legend);
}

OutputTemplates TOutSetForm::templates() const
{
    // The values are matched by position. All six are strings, so a swapped pair would still
    // compile and put one template in another's place.
    return OutputTemplates{fromEditor(m_before), fromEditor(m_after),   m_verSepa->text(),
                           m_debSepa->text(),    fromEditor(m_verFont), fromEditor(m_debFont)};
}

QString TOutSetForm::legend() const
{
    return m_status->currentMessage();
}

void TOutSetForm::setTemplates(const OutputTemplates &t)
{
    // The reverse of fromEditor: "a", CR LF, "b" is shown with a plain LF, and templates gives the
    // CR LF back. setPlainText also clears the editor's undo history, so a loaded set cannot be
    // undone with Ctrl+Z.
    m_before->setPlainText(LineBreaks::toLf(t.before));
    m_after->setPlainText(LineBreaks::toLf(t.after));
    m_verSepa->setText(t.verSepa);
    m_debSepa->setText(t.debSepa);
    m_verFont->setPlainText(LineBreaks::toLf(t.verFont));
    m_debFont->setPlainText(LineBreaks::toLf(t.debFont));
}

void TOutSetForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, as when a minimized window is restored.
    // Reading the file then would overwrite edits not yet confirmed, so only a show made by the
    // program loads and centres.
    if (!event->spontaneous()) {
        // After an error the dialog still opens, with the values its controls already had.
        if (const Result shown = FormShow(); !shown)
            m_prompts.error(shown.error);
        DialogWindows::centreOnScreen(*this);
    }
    QDialog::showEvent(event);
}

bool TOutSetForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event goes on to the base class and the editor still handles its focus.
    // FocusIn covers entry by mouse, by Tab and by the window becoming active again.
    if (event->type() == QEvent::FocusIn)
        if (auto *editor = qobject_cast<QWidget *>(watched))
            CompoEnter(editor);
    return QDialog::eventFilter(watched, event);
}
