#pragma once

#include "Result.h"

#include "OutputTemplates.h"
#include "ReportChoices.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>

class Prompts;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class Record;

// The output settings dialog. Its six editors are the only home of the
// report templates in memory; the dialog lives, hidden, for the whole run,
// and the report reloads it before every use.
class TOutSetForm : public QDialog
{
    Q_OBJECT

public:
    // Asks for a template set's file: to save one into when save is true,
    // else to load one from. Empty means the user cancelled.
    using SetFileChooser = std::function<QString(bool save)>;

    // programDir holds "Quillbar.ini"; prompts shows the error box.
    TOutSetForm(QString programDir, Prompts &prompts, QWidget *parent = nullptr);
    // The same for the program: the report page offers the versions of
    // record, the open record.
    TOutSetForm(const Record &record, Prompts &prompts, QWidget *parent = nullptr);

    QString settingsPath() const;

    // Loads the stored templates into the editors.
    // Reloads the templates and choices from the settings file; a file that
    // cannot be read changes nothing and is the failure.
    Result FormShow();
    // Writes the six templates to the settings file.
    void OKBtnClick();
    // Shows the placeholder legend of the editor that took the focus.
    void CompoEnter(QWidget *editor);

    // What the six editors hold now, line breaks as CR LF.
    OutputTemplates templates() const;
    // What the report page holds now.
    ReportChoices choices() const;
    // The choices as the settings file holds them, over those of the page,
    // which stay as they are.
    ReportChoices storedChoices() const;

    // Puts a template set into the six editors: one of TemplateSets::shipped,
    // the defaults for an empty path, else a file the user picks.
    void loadTemplateSet(const QString &path);
    // Asks for a file and keeps the six templates there.
    void saveTemplateSet();
    // Replaces the file dialog of the template sets, for tests.
    void setSetFileChooser(SetFileChooser chooser) { m_setFile = std::move(chooser); }
    // The legend in the status bar.
    QString legend() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *addMemo(QWidget *page, const char *name, const QString &legend);
    QLineEdit *addEdit(QWidget *page, const char *name, const QString &legend);
    void setTemplates(const OutputTemplates &t);
    QWidget *reportPage();
    void setChoices(const ReportChoices &c);
    void fillVersionLists(const ReportChoices &c);
    QString runSetFileDialog(bool save);

    QString m_programDir;
    const Record *m_record = nullptr;
    Prompts &m_prompts;
    SetFileChooser m_setFile;
    QTabWidget *m_pages;
    QStatusBar *m_status;
    QPlainTextEdit *m_before;
    QPlainTextEdit *m_after;
    QLineEdit *m_verSepa;
    QLineEdit *m_debSepa;
    QPlainTextEdit *m_verFont;
    QPlainTextEdit *m_debFont;
    QHash<QObject *, QString> m_legends;
    // The report page.
    QButtonGroup *m_scope;
    QComboBox *m_version;
    QComboBox *m_from;
    QComboBox *m_to;
    QCheckBox *m_sinceOn;
    QDateEdit *m_since;
    QCheckBox *m_untilOn;
    QDateEdit *m_until;
    QButtonGroup *m_order;
    QButtonGroup *m_encoding;
    QComboBox *m_lineEnd;
    QCheckBox *m_bom;
};
