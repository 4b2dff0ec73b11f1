/*
 * Produces the report of the open record and either writes it to a file or shows it in a box. Both
 * commands go through chosenReport, which reloads the settings dialog, selects versions, reloads
 * the information dialog and hands the results to the free function BuildReport; the first step
 * that fails ends the run, and its message goes to the prompts. Output settles the file name
 * before that reload, and reads the encoding choices after it.
 */
#include "ReportCommands.h"

#include "AppInput.h"
#include "BuildReport.h"
#include "DialogWindows.h"
#include "Output.h"
#include "Prompts.h"
#include "Record.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// The default chooser captures this, which holds because the class can be neither copied nor
// moved.
ReportCommands::ReportCommands(const Record &record, TOutSetForm &settings, TInputForm &information,
                               Prompts &prompts, QWidget *dialogParent)
    : m_record(record), m_settings(settings), m_information(information), m_prompts(prompts),
      m_dialogParent(dialogParent),
      m_chooser([this](const QString &proposed) { return runSaveDialog(proposed); })
{}

// m_save is a QPointer, so it reads null once a parent has destroyed the dialog, and nothing is
// deleted twice.
ReportCommands::~ReportCommands()
{
    // Without a parent the dialog is ours to end.
    if (m_save && !m_save->parent())
        delete m_save.data();
}

QString ReportCommands::BuildReport()
{
    return chosenReport().value;
}

ResultOf<QString> ReportCommands::chosenReport()
{
    // A report from templates or information that could not be read would
    // pass for the real one: none is made.
    if (const Result read = m_settings.FormShow(); !read)
        return ResultOf<QString>::failure(read);
    const OutputTemplates templates = m_settings.templates();
    const ResultOf<QList<ReportVersion>> selected =
        ReportSelection::select(m_record.Versions(), m_settings.choices());
    if (!selected)
        return ResultOf<QString>::failure(selected);
    if (const Result read = m_information.FormShow(); !read)
        return ResultOf<QString>::failure(read);
    const AppInformation info = m_information.information();
    // The leading :: is needed: inside the class the plain name finds the member, which takes no
    // arguments.
    return ResultOf<QString>::success(
        ::BuildReport(selected.value, m_record.AppName(), templates, info, m_record.dateText()));
}

QString ReportCommands::proposedFileName() const
{
    // The page has not been reloaded yet at this point, so the name comes from the stored choices,
    // the ones chosenReport will load next.
    const QString named = proposedReportName(m_record.AppName(), m_settings.storedChoices());
    if (named.isEmpty())
        return m_lastFileName;
    if (m_lastFileName.isEmpty())
        return named;
    // Keeps the folder of the last file and changes only the name: after "out/a.txt", a made name
    // "b.txt" is proposed as "out/b.txt".
    return QFileInfo(m_lastFileName).dir().filePath(named);
}

void ReportCommands::OutputClick()
{
    const std::optional<QString> chosen = m_chooser(proposedFileName());
    if (!chosen || chosen->isEmpty())
        return;
    // Remembered before the report is built, so the next proposal starts from this file even if
    // building or writing fails.
    m_lastFileName = *chosen;

    const ResultOf<QString> report = chosenReport();
    if (!report) {
        m_prompts.error(report.error);
        return;
    }
    // Never a '?' in place of a character: the file is not made at all.
    const ResultOf<QByteArray> bytes =
        ReportFile::bytes(report.value, m_settings.choices(), [&](const QString &characters) {
            // Reached only for Cp932 output, as UTF-8 refuses nothing. arg fills in the second
            // line alone, so a "%1" within the path stays as it is.
            return ReportFile::cannotCreate(*chosen) + QLatin1Char('\n') +
                   QStringLiteral("「%1」はファイルに保存できない文字です。").arg(characters);
        });
    if (!bytes) {
        m_prompts.error(bytes.error);
        return;
    }
    if (const Result written = ReportFile::write(*chosen, bytes.value); !written)
        m_prompts.error(written.error);
}

void ReportCommands::TrialOutputClick()
{
    const ResultOf<QString> report = chosenReport();
    if (report)
        m_prompts.notice(report.value);
    else
        m_prompts.error(report.error);
}

std::optional<QString> ReportCommands::runSaveDialog(const QString &proposed)
{
    // Made once and then reused, so a name filter the user picks is not reset by the setup below
    // on the next call.
    if (!m_save) {
        m_save = new QFileDialog(m_dialogParent);
        m_save->setObjectName(QStringLiteral("Save"));
        m_save->setOption(QFileDialog::DontUseNativeDialog);
        m_save->setAcceptMode(QFileDialog::AcceptSave);
        m_save->setFileMode(QFileDialog::AnyFile);
        m_save->setDefaultSuffix(QStringLiteral("txt"));
        m_save->setWindowModality(Qt::WindowModal);
        m_save->setNameFilters(
            {QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("全てのファイル(*.*)")});
        DialogWindows::matchEveryFile(*m_save, QStringLiteral("全てのファイル"));
        m_save->setSizeGripEnabled(true);
        m_save->selectNameFilter(m_save->nameFilters().constFirst());
    }
    if (!proposed.isEmpty())
        m_save->selectFile(proposed);
    // An accepted dialog with no file counts as cancelled too, which keeps constFirst from running
    // on an empty list.
    if (m_save->exec() != QDialog::Accepted || m_save->selectedFiles().isEmpty())
        return std::nullopt;
    return m_save->selectedFiles().constFirst();
}
