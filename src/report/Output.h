#pragma once

#include "OutputTemplates.h"

#include <QDialog>
#include <QHash>
#include <QString>

class Prompts;
class QLineEdit;
class QPlainTextEdit;
class QShowEvent;
class QStatusBar;
class QTabWidget;

// The output settings dialog. Its six editors are the only home of the
// report templates in memory; the dialog lives, hidden, for the whole run,
// and the report reloads it before every use.
class TOutSetForm : public QDialog
{
    Q_OBJECT

public:
    // programDir holds "Quillbar.ini"; prompts shows the error box.
    TOutSetForm(QString programDir, Prompts &prompts, QWidget *parent = nullptr);

    QString settingsPath() const;

    // Loads the stored templates into the editors.
    void FormShow();
    // Writes the six templates to the settings file.
    void OKBtnClick();
    // Shows the placeholder legend of the editor that took the focus.
    void CompoEnter(QWidget *editor);

    // What the six editors hold now, line breaks as CR LF.
    OutputTemplates templates() const;
    // The legend in the status bar.
    QString legend() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *addMemo(QWidget *page, const char *name, const QString &legend);
    QLineEdit *addEdit(QWidget *page, const char *name, const QString &legend);
    void setTemplates(const OutputTemplates &t);

    QString m_programDir;
    Prompts &m_prompts;
    QTabWidget *m_pages;
    QStatusBar *m_status;
    QPlainTextEdit *m_before;
    QPlainTextEdit *m_after;
    QLineEdit *m_verSepa;
    QLineEdit *m_debSepa;
    QPlainTextEdit *m_verFont;
    QPlainTextEdit *m_debFont;
    QHash<QObject *, QString> m_legends;
};
