/*
 * Builds the windows around one record, one clock and one set of prompts, and takes them apart
 * again. The constructor makes no window; start() makes the bar, the main window placed against it
 * and the dialogs, and attaches the clock last. Closing the bar and choosing exit in the main
 * window both come out as terminateRequested. After that finish() has to run before the
 * destructor, which saves nothing itself. A null m_mainBody means start() has not got that far,
 * and finish() then does nothing.
 */
#include "Program.h"

#include "About.h"
#include "AppInput.h"
#include "AtomicFile.h"
#include "CalDialog.h"
#include "FileDialog.h"
#include "MainForm.h"
#include "NativePath.h"
#include "Output.h"
#include "OutputTemplates.h"
#include "PlatformStartup.h"
#include "ProfileFile.h"
#include "TitleBar.h"
#include "VerDialog.h"

#include <QFile>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("Quillbar");

// A write in place that a crash cut short left the file's old bytes aside:
// they are offered back. A copy the user declines stays aside, never
// offered again; one whose write ended is removed.
void offerBackCutWrites(const QString &programDir, Prompts &prompts)
{
    for (const AtomicFile::KeptCopy &copy : AtomicFile::keptCopies(programDir)) {
        if (!AtomicFile::isOfferedBack(copy)) {
            QFile::remove(copy.path);
            continue;
        }
        const QString question =
            QStringLiteral(
                "%1 の保存が途中で止まっていました。\r\n保存の前の内容が残っています。元に戻しますか？")
                .arg(nativePath(copy.recordPath));
        // Any answer but Yes counts as declining, and the record file is left as it is.
        if (prompts.warningYesNo(question) != Prompts::Answer::Yes) {
            QFile::rename(copy.path, copy.path + QStringLiteral(".declined"));
            continue;
        }
        const Result restored =
            AtomicFile::write(copy.recordPath, copy.bytes, ProfileFile::cannotWrite(copy.recordPath));
        // The copy goes only once its bytes are back in the record file; after a failed write it
        // stays on disk.
        if (restored)
            QFile::remove(copy.path);
        else
            prompts.error(restored.error);
    }
}

} // namespace

// The parameter is moved from first, so m_record has to be built from the member, which works
// because m_programDir is declared before it.
Program::Program(QString programDir, AppBar &appBar, QObject *parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_appBar(appBar),
      m_record(m_programDir, DateText()), m_prompts(std::make_unique<WidgetPrompts>(kTitle)),
      m_startup(makeStartupRegistration())
{}

Program::~Program()
{
    // The prompts' parent goes first.
    m_prompts->setParent(nullptr);
    // The dialogs are Qt children of the main window: destroyed after it, they would be deleted
    // twice, once by their parent and once by their unique_ptr.
    m_aboutBox.reset();
    m_inputForm.reset();
    m_outSetForm.reset();
    m_verForm.reset();
    m_calForm.reset();
    m_fileForm.reset();
    // Reset by hand because the clock is declared before the windows and would otherwise outlive
    // them, though it is attached to the main window's ticker.
    m_clock.reset();
    m_mainBody.reset();
    m_titleBar.reset();
}

void Program::finish()
{
    // Comes first, while the window still has its height; a failure here is shown and does not
    // hold back FormDestroy().
    keepWindowHeight();
    if (m_mainBody)
        m_mainBody->FormDestroy();
}

void Program::keepWindowHeight()
{
    // Compared with the height at the end of start(): opened at 400 and left at 520, 520 is
    // stored; dragged back to 400, nothing is written.
    if (!m_mainBody || m_mainBody->height() == m_startHeight)
        return;
    const int height = m_mainBody->height();
    const Result kept =
        ProfileFile::update(OutputSettingsFile::path(m_programDir), [height](ProfileFile &file) {
            OutputSettingsFile::storeWindowHeight(file, height);
            return Result::success();
        });
    if (!kept)
        m_prompts->error(kept.error);
}

void Program::saveAtAbruptEnd()
{
    // No window can show anything any more: the message goes to the log.
    Result saved = m_record.SaveAtEnd(Record::defaultRescueFolders());
    // The message is put on one log line: "A\r\nB" is printed as "A / B".
    if (!saved)
        std::fprintf(stderr, "%s\n",
                     qPrintable(saved.error.replace(QStringLiteral("\r\n"), QStringLiteral(" / "))));
}

void Program::start(QScreen *screen)
{
    // Runs before any window is made or the settings are loaded, so what is put back is what they
    // read. The prompts have no parent window yet.
    offerBackCutWrites(m_programDir, *m_prompts);
    m_titleBar = std::make_unique<TTitleBar>(m_appBar);
    connect(m_titleBar.get(), &TTitleBar::terminateRequested, this, &Program::terminateRequested);
    m_titleBar->FormCreate(screen);

    m_mainBody = std::make_unique<TMainBody>(m_record, *m_prompts);
    m_prompts->setParent(m_mainBody.get());
    m_mainBody->setRescueFolders(Record::defaultRescueFolders());
    m_mainBody->setStartupRegistration(m_startup.get());
    // "終了(&X)" ends the program as "×" does.
    connect(m_mainBody.get(), &TMainBody::exitRequested, this, &Program::terminateRequested);
    m_mainBody->FormCreate(m_titleBar->barTop(), TTitleBar::barHeight(), screen->geometry());
    // A settings file that cannot be read keeps the height the window has.
    ProfileFile settings(OutputSettingsFile::path(m_programDir));
    // A stored height of 0 counts as none.
    if (settings.load())
        if (const int kept = OutputSettingsFile::windowHeight(settings))
            m_mainBody->setWindowHeight(kept);
    // Read back from the window, not taken from the settings, so a height the window adjusted
    // itself does not pass for a change by the user.
    m_startHeight = m_mainBody->height();
    m_titleBar->setMainWindow(m_mainBody.get());
    // With the main window as context, the connection ends when that window is destroyed, which
    // happens before the bar goes.
    connect(m_titleBar.get(), &TTitleBar::redocked, m_mainBody.get(), [this] {
        m_mainBody->placeAgainstBar(m_titleBar->barTop(), TTitleBar::barHeight(),
                                    m_titleBar->screen()->geometry());
    });

    // The main window is their parent for modality and placement only: they
    // are ours, and go before it, in the reverse order of their making.
    QWidget *owner = m_mainBody.get();
    m_fileForm = std::make_unique<TFileForm>(m_programDir, owner);
    m_calForm = std::make_unique<TCalForm>(owner);
    m_verForm = std::make_unique<TVerForm>(owner);
    m_outSetForm = std::make_unique<TOutSetForm>(m_record, *m_prompts, owner);
    m_inputForm = std::make_unique<TInputForm>(m_record, *m_prompts, owner);
    m_aboutBox = std::make_unique<TAboutBox>(owner);
    // These are borrowed pointers, and their order is not the order of making: AboutBox stands
    // before OutSetForm.
    m_mainBody->setDialogs({m_fileForm.get(), m_calForm.get(), m_verForm.get(), m_aboutBox.get(),
                            m_outSetForm.get(), m_inputForm.get()});
    m_fileForm->setObjectName(QStringLiteral("FileForm"));
    m_calForm->setObjectName(QStringLiteral("CalForm"));
    m_verForm->setObjectName(QStringLiteral("VerForm"));
    m_outSetForm->setObjectName(QStringLiteral("OutSetForm"));
    m_inputForm->setObjectName(QStringLiteral("InputForm"));
    m_aboutBox->setObjectName(QStringLiteral("AboutBox"));

    m_clock = std::make_unique<BarClock>(m_record.dateText());
    // Status panel 5 first, then the bar's clock.
    connect(m_clock.get(), &BarClock::clockChanged, m_mainBody.get(), &TMainBody::setClockText);
    // Qt calls slots in the order they were connected, so swapping these lines would swap the
    // updates.
    connect(m_clock.get(), &BarClock::clockChanged, m_titleBar.get(), &TTitleBar::setClockText);
    connect(m_clock.get(), &BarClock::diskChanged, m_titleBar.get(), &TTitleBar::setDiskText);
    // Attached after the connections, so the first reading already finds its receivers.
    m_clock->attach(m_mainBody->ticker);
}
