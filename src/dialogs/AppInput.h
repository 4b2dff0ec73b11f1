#pragma once

#include <QDialog>
#include <QString>

class ProfileFile;
class Prompts;
class QLineEdit;
class QShowEvent;
class Record;

// The descriptive texts of the open application that fill the report's
// placeholders.
struct AppInformation
{
    QString creator;
    QString info;
    QString comment;
    QString company; // never stored: it lives only while the program runs
    QString other1;
    QString other2;
    QString other3;
};

// The section "application" of a record file.
namespace AppInformationFile {

// Puts the six stored fields into info; a missing key gives the empty text.
// company is left as it is.
void read(const ProfileFile &file, AppInformation &info);

// Writes the six stored fields in the file's order. Returns false, with
// nothing written, when one of them cannot be held by the file.
bool write(ProfileFile &file, const AppInformation &info);

// Makes the section of to what the section of from holds, key for key and
// byte for byte; a key from lacks is removed from to.
void carry(const ProfileFile &from, ProfileFile &to);

} // namespace AppInformationFile

// The application information dialog. Its edits are the only home of the
// information in memory; the dialog lives, hidden, for the whole run.
class TInputForm : public QDialog
{
    Q_OBJECT

public:
    // The record tells, at each reload and store, which application is open.
    TInputForm(const Record &record, Prompts &prompts, QWidget *parent = nullptr);

    // Loads the six stored fields of the open application into their edits.
    void FormShow();
    // Writes the six stored fields into the open application's record file.
    void OKBtnClick();

    // What the seven edits hold now.
    AppInformation information() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setInformation(const AppInformation &info);

    const Record &m_record;
    Prompts &m_prompts;
    QLineEdit *m_creator;
    QLineEdit *m_info;
    QLineEdit *m_comment;
    QLineEdit *m_company;
    QLineEdit *m_other1;
    QLineEdit *m_other2;
    QLineEdit *m_other3;
};
