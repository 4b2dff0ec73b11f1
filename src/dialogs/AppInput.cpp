/*
 * Shows seven line edits and moves their texts between two stores: the open application's record
 * file and a settings file that keeps the company name across applications. The constructor fills
 * in the kept company name, each showing by the program reloads the record through FormShow, and
 * OK writes it back through OKBtnClick. Both accept and reject end in done, which saves a company
 * name that has changed. information and setInformation carry the texts between the edits and the
 * structure the file code works on.
 */
#include "AppInput.h"

#include "DialogWindows.h"
#include "InputGuard.h"
#include "OutputTemplates.h"
#include "ProfileFile.h"
#include "Prompts.h"
#include "Record.h"
#include "UiSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int clientWidth = 450;
constexpr int clientHeight = 375;
constexpr int editWidth = 393;
constexpr int editPitch = 40;
constexpr int labelGap = 3;

} // namespace

TInputForm::TInputForm(const Record &record, Prompts &prompts, QWidget *parent)
    : QDialog(parent), m_record(record), m_prompts(prompts)
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("アプリケーション情報"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFont(QFont(QString::fromUtf16(UiSetup::kProportionalFont), 9));

    auto *upper = new QFrame(this);
    upper->setObjectName(QStringLiteral("Bevel1"));
    upper->setFrameStyle(QFrame::Box | QFrame::Sunken);
    upper->setGeometry(8, 8, clientWidth - 16, 302);

    // Centres the column of edits: the frame is 450 - 16 = 434 wide, so left is (434 - 393) / 2 =
    // 20.
    const int left = (upper->width() - editWidth) / 2;
    int top = 26;
    // Each call places one edit and then moves top, captured by reference, down by editPitch. The
    // order of the calls is therefore the order on screen: the edits start at 26, 66, 106 and so
    // on, the seventh at 266.
    const auto field = [&](const char *name, const char *label) {
        auto *edit = new QLineEdit(upper);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(left, top, editWidth, edit->sizeHint().height());
        InputGuard::guard(edit);
        InputGuard::keepWhole(edit);
        auto *caption = new QLabel(QString::fromUtf8(label), upper);
        caption->setBuddy(edit);
        // The caption needs its final size before the move, since its height decides how far above
        // the edit it starts.
        caption->adjustSize();
        caption->move(left, top - labelGap - caption->height());
        top += editPitch;
        return edit;
    };
    m_creator = field("Creator", "開発者");
    m_info = field("Info", "説明");
    m_comment = field("Comment", "コメント");
    m_company = field("Company", "会社名");
    m_other1 = field("Other1", "その他１");
    m_other2 = field("Other2", "その他２");
    m_other3 = field("Other3", "その他３");

    auto *lower = new QFrame(this);
    lower->setObjectName(QStringLiteral("Bevel2"));
    lower->setFrameStyle(QFrame::Box | QFrame::Sunken);
    lower->setGeometry(8, 318, clientWidth - 16, clientHeight - 318 - 8);

    auto *ok = new QPushButton(QStringLiteral("OK"), lower);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"), lower);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    const QSize button(75, 25);
    // The frame is 375 - 318 - 8 = 49 high, so the buttons start at (49 - 25) / 2 = 12. They stand
    // 8 pixels to either side of the middle.
    const int buttonTop = (lower->height() - button.height()) / 2;
    ok->setGeometry(lower->width() / 2 - button.width() - 8, buttonTop, button.width(), button.height());
    cancel->setGeometry(lower->width() / 2 + 8, buttonTop, button.width(), button.height());

    // OK closes even when the store fails: the error box has told why.
    connect(ok, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Creation order gives the tab order: the edits from top to bottom, OK, Cancel.
    setFixedSize(clientWidth, clientHeight);

    // The company name typed in an earlier run.
    // Unreadable, it gives no name: the one typed next is kept.
    ProfileFile settings(settingsPath());
    if (settings.load())
        m_keptCompany = OutputSettingsFile::company(settings);
    // After a failed load m_keptCompany is empty, so done() takes any name typed as a change.
    m_company->setText(m_keptCompany);
}

QString TInputForm::settingsPath() const
{
    return OutputSettingsFile::path(m_record.programDir());
}

void TInputForm::done(int result)
{
    // The base goes first: the dialog is already hidden when the file is written, and an error box
    // comes up without it.
    QDialog::done(result);
    const QString company = m_company->text();
    if (company == m_keptCompany)
        return;
    const Result kept = ProfileFile::update(
        settingsPath(), [&](ProfileFile &file) { return OutputSettingsFile::storeCompany(file, company); });
    // The kept name follows the file only after a successful write. After a failure the next
    // closing still finds a difference and tries again.
    if (kept)
        m_keptCompany = company;
    else
        m_prompts.error(kept.error);
}

Result TInputForm::FormShow()
{
    // A record file that cannot be read leaves the fields as they were.
    ProfileFile file(m_record.recordPath());
    if (Result loaded = file.load(); !loaded)
        return loaded;
    // Starts from what the edits hold now, so a member that read() does not set goes back into its
    // edit unchanged.
    AppInformation info = information();
    AppInformationFile::read(file, info);
    setInformation(info);
    return Result::success();
}

// Stores without closing. A failure is only reported, and the typed texts stay in the edits.
void TInputForm::OKBtnClick()
{
    // The file is replaced whole or not at all; a field it cannot hold
    // stops the store before anything is written.
    const AppInformation info = information();
    const Result stored =
        m_record.changeRecordFile([&](ProfileFile &file) { return AppInformationFile::write(file, info); });
    if (!stored)
        m_prompts.error(stored.error);
}

AppInformation TInputForm::information() const
{
    // Filled by position: the order must be that of the members of AppInformation. All are texts,
    // so the compiler would not notice two of them swapped.
    return AppInformation{m_creator->text(), m_info->text(),   m_comment->text(), m_company->text(),
                          m_other1->text(),  m_other2->text(), m_other3->text()};
}

void TInputForm::setInformation(const AppInformation &info)
{
    m_creator->setText(info.creator);
    m_info->setText(info.info);
    m_comment->setText(info.comment);
    m_company->setText(info.company);
    m_other1->setText(info.other1);
    m_other2->setText(info.other2);
    m_other3->setText(info.other3);
}

void TInputForm::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Reloading then would overwrite what the user has typed.
    if (!event->spontaneous()) {
        if (const Result shown = FormShow(); !shown)
            m_prompts.error(shown.error);
        // Moved before the base handler runs, because QDialog picks a position itself for a dialog
        // that has not been moved.
        DialogWindows::centreOnScreen(*this);
    }
    QDialog::showEvent(event);
}
