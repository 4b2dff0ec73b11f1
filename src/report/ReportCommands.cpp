#include "ReportCommands.h"

#include "AppInput.h"
#include "BuildReport.h"
#include "Output.h"
#include "Prompts.h"
#include "Record.h"

#include <QFileDialog>

ReportCommands::ReportCommands(const Record &record, TOutSetForm &settings, TInputForm &information,
                               Prompts &prompts, QWidget *dialogParent)
    : m_record(record), m_settings(settings), m_information(information), m_prompts(prompts),
      m_dialogParent(dialogParent),
      m_chooser([this](const QString &proposed) { return runSaveDialog(proposed); })
{}

ReportCommands::~ReportCommands()
{
    // Without a parent the dialog is ours to end.
    if (m_save && !m_save->parent())
        delete m_save.data();
}

QString ReportCommands::BuildReport()
{
    m_settings.FormShow();
    const OutputTemplates templates = m_settings.templates();
    m_information.FormShow();
    const AppInformation info = m_information.information();
    return ::BuildReport(m_record.Versions(), m_record.AppName(), templates, info, m_record.dateText());
}

void ReportCommands::O4Click()
{
    const std::optional<QString> chosen = m_chooser(m_lastFileName);
    if (!chosen || chosen->isEmpty())
        return;
    m_lastFileName = *chosen;

    const QString report = BuildReport();
    // Never a '?' in place of a character: the file is not made at all.
    const ResultOf<QByteArray> bytes = ReportFile::bytes(report, [&](const QString &characters) {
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

void ReportCommands::A1Click()
{
    m_prompts.notice(BuildReport());
}

std::optional<QString> ReportCommands::runSaveDialog(const QString &proposed)
{
    if (!m_save) {
        m_save = new QFileDialog(m_dialogParent);
        m_save->setObjectName(QStringLiteral("Save"));
        m_save->setOption(QFileDialog::DontUseNativeDialog);
        m_save->setAcceptMode(QFileDialog::AcceptSave);
        m_save->setFileMode(QFileDialog::AnyFile);
        m_save->setDefaultSuffix(QStringLiteral("txt"));
        m_save->setNameFilters(
            {QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("全てのファイル(*.*)")});
        m_save->setSizeGripEnabled(true);
        m_save->selectNameFilter(m_save->nameFilters().constFirst());
    }
    if (!proposed.isEmpty())
        m_save->selectFile(proposed);
    if (m_save->exec() != QDialog::Accepted || m_save->selectedFiles().isEmpty())
        return std::nullopt;
    return m_save->selectedFiles().constFirst();
}
