#pragma once

#include "RecordHistory.h"
#include "SmallDialog.h"

#include <QList>

#include <optional>

class QFrame;
class QLabel;
class QTreeWidget;
class Record;

// The earlier states of the open record: one row for each snapshot its
// saves kept, newest first, with its time, versions, entries, size and how
// it differs from the record as it is now (unsaved changes included).
class THistoryForm : public SmallDialog
{
    Q_OBJECT

public:
    // Reads the record's snapshots; the first row is selected.
    explicit THistoryForm(const Record &record, QWidget *parent = nullptr);

    // The selected row's snapshot; none without a selection.
    std::optional<RecordHistory::Snapshot> chosen() const;

    // The texts of a row's "現在との違い" column and of a size.
    static QString differenceText(const RecordHistory::Difference &difference);
    static QString sizeText(qint64 bytes);

    QFrame *frame;
    QTreeWidget *HistoryList;
    QLabel *explanation;
    QPushButton *OKBtn; // 開く
    QPushButton *CancelBtn;

private:
    void addRow(const RecordHistory::Snapshot &snapshot, const Record &record);

    QList<RecordHistory::Snapshot> m_snapshots;
};
