#pragma once

#include "SmallDialog.h"

#include <QStringList>

class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;

// The application chooser: the record files of the program's directory.
class TFileForm : public SmallDialog
{
    Q_OBJECT

public:
    explicit TFileForm(QString programDir, QWidget *parent = nullptr);

    // The chosen file: the program's directory, "/" and the selected item;
    // empty when no item is selected.
    QString fileName() const;
    // The names as last read; the first call reads them when no showing has.
    QStringList fileNames();
    // Reads the list afresh, the first item selected.
    void readList();

    const QString &programDir() const { return m_programDir; }

    QFrame *frame;
    QListWidget *FileList;
    QLabel *typeLabel;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

public Q_SLOTS:
    void FormShow();
    void FileListDblClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool selectCurrentOnArrow(const QKeyEvent &key);

    QString m_programDir;
    bool m_read = false;
};
