#include "Output.h"

#include "InputGuard.h"
#include "LineBreaks.h"
#include "ProfileFile.h"
#include "Prompts.h"
#include "UiSetup.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int clientWidth = 626;
constexpr int clientHeight = 519;
constexpr int buttonStripWidth = 96;
constexpr int headingHeight = 17;

const QString legendFrame = QStringLiteral(
    "%APPNAME%アプリケーション名%CREATOR%開発者%COMPANY%会社名%INFO%説明%COMMENT%コメント%OTHER1%その他１");
const QString legendSeparator = QStringLiteral("%N%改行");
const QString legendVersion = QStringLiteral("%NAME%バージョン名%DATE%バージョン日付");
const QString legendEntry = QStringLiteral("%NUMBER%番号%DATE%デバッグ日付");

// A tab page of headed editors, one under the other.
QWidget *editorPage(const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    return page;
}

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
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0xFF, 0x00));
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);
    layout->addWidget(panel);
    return panel;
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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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

    setTemplates(OutputTemplates::defaults());
    m_pages->setCurrentIndex(0);
    // The status bar stays empty until the user enters an editor.
    m_pages->setFocus();
    setFixedSize(clientWidth, clientHeight);
}

QPlainTextEdit *TOutSetForm::addMemo(QWidget *page, const char *name, const QString &legend)
{
    auto *memo = new QPlainTextEdit(page);
    memo->setObjectName(QLatin1String(name));
    memo->setFont(QFont(QString::fromUtf16(UiSetup::kFixedFont), 9));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setTabChangesFocus(true);
    InputGuard::guard(memo);
    memo->installEventFilter(this);
    m_legends.insert(memo, legend);
    page->layout()->addWidget(memo);
    return memo;
}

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

void TOutSetForm::FormShow()
{
    ProfileFile file(settingsPath());
    file.load();
    setTemplates(OutputSettingsFile::reload(file, templates()));
}

void TOutSetForm::OKBtnClick()
{
    // The file is replaced whole or not at all; a template it cannot hold
    // stops the store before anything is written.
    const Result stored = ProfileFile::update(
        settingsPath(), [this](ProfileFile &file) { return OutputSettingsFile::store(file, templates()); });
    if (!stored)
        m_prompts.error(stored.error);
}

void TOutSetForm::CompoEnter(QWidget *editor)
{
    const auto legend = m_legends.constFind(editor);
    if (legend != m_legends.constEnd())
        m_status->showMessage(*legend);
}

OutputTemplates TOutSetForm::templates() const
{
    return OutputTemplates{fromEditor(m_before), fromEditor(m_after),   m_verSepa->text(),
                           m_debSepa->text(),    fromEditor(m_verFont), fromEditor(m_debFont)};
}

QString TOutSetForm::legend() const
{
    return m_status->currentMessage();
}

void TOutSetForm::setTemplates(const OutputTemplates &t)
{
    m_before->setPlainText(LineBreaks::toLf(t.before));
    m_after->setPlainText(LineBreaks::toLf(t.after));
    m_verSepa->setText(t.verSepa);
    m_debSepa->setText(t.debSepa);
    m_verFont->setPlainText(LineBreaks::toLf(t.verFont));
    m_debFont->setPlainText(LineBreaks::toLf(t.debFont));
}

void TOutSetForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

bool TOutSetForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *editor = qobject_cast<QWidget *>(watched))
            CompoEnter(editor);
    return QDialog::eventFilter(watched, event);
}
