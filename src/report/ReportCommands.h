#pragma once

#include "Result.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Prompts;
class QFileDialog;
class QWidget;
class Record;
class TInputForm;
class TOutSetForm;

// The two report commands of the main window's output menu. The report is
// built anew for each: both dialogs are reloaded from their files and their
// controls read, then the open record is laid out.
class ReportCommands
{
public:
    // Asks for the file to write the report to, proposing the name chosen
    // last (empty at first), or for a report of some versions or days one
    // made from the application and the versions. Nothing means the user
    // cancelled.
    using FileChooser = std::function<std::optional<QString>(const QString &proposed)>;

    // The save dialog belongs to dialogParent and is made at its first use.
    ReportCommands(const Record &record, TOutSetForm &settings, TInputForm &information, Prompts &prompts,
                   QWidget *dialogParent);
    ~ReportCommands();

    ReportCommands(const ReportCommands &) = delete;
    ReportCommands &operator=(const ReportCommands &) = delete;

    // Reloads both dialogs, which discards their unsaved edits, and returns
    // the report of the choices on the settings' report page (by default
    // the whole record); fails when they name a version the record lacks.
    ResultOf<QString> chosenReport();
    // Its text; empty when it fails.
    QString BuildReport();

    // Output: asks for a file, then writes the report there.
    void OutputClick();
    // Preview: shows the report in the plain notice box.
    void TrialOutputClick();

    // Replaces the save dialog, for tests.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // The file chosen last during this run.
    const QString &lastFileName() const { return m_lastFileName; }

private:
    std::optional<QString> runSaveDialog(const QString &proposed);
    QString proposedFileName() const;

    const Record &m_record;
    TOutSetForm &m_settings;
    TInputForm &m_information;
    Prompts &m_prompts;
    QPointer<QWidget> m_dialogParent;
    QPointer<QFileDialog> m_save;
    FileChooser m_chooser;
    QString m_lastFileName;
};
