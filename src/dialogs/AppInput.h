#pragma once

#include "Result.h"

#include "AppInformation.h"

#include <QDialog>
#include <QString>

class Prompts;
class QLineEdit;
class QShowEvent;
class Record;

// The application information dialog. Its edits are the only home of the
// information in memory; the dialog lives, hidden, for the whole run.
class TInputForm : public QDialog
{
    Q_OBJECT

public:
    // The record tells, at each reload and store, which application is open.
    TInputForm(const Record &record, Prompts &prompts, QWidget *parent = nullptr);

    // Loads the six stored fields of the open application into their edits.
    // Reloads the fields from the record file; a file that cannot be read
    // changes nothing and is the failure.
    Result FormShow();
    // Writes the six stored fields into the open application's record file.
    void OKBtnClick();

    // What the seven edits hold now.
    AppInformation information() const;

    // Closes the dialog, OK or not, and keeps the company name as typed
    // for the next run, whichever application is open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setInformation(const AppInformation &info);
    QString settingsPath() const;

    const Record &m_record;
    Prompts &m_prompts;
    QLineEdit *m_creator;
    QLineEdit *m_info;
    QLineEdit *m_comment;
    QLineEdit *m_company;
    QLineEdit *m_other1;
    QLineEdit *m_other2;
    QLineEdit *m_other3;
    // The company name the settings file holds, so an unchanged one is not
    // written again.
    QString m_keptCompany;
};
