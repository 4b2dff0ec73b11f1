/*
 * Lists the snapshots of a record, one row each, and reports which one the user picked; it opens
 * nothing itself. The constructor fetches the snapshots once, and addRow reads each of them in
 * full to compare it with the record's present versions, so opening takes longer the more there
 * are. The row number is the index into m_snapshots, and chosen depends on that: the rows must not
 * be sorted, skipped or removed on their own.
 */
#include "HistoryDialog.h"

#include "Record.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The values are the tree's column numbers, so their order must match the header labels set in the
// constructor.
enum Column { timeColumn, versionsColumn, entriesColumn, sizeColumn, differenceColumn };

// Adds up the entries of all versions: two versions with 3 and 4 entries give 7.
qsizetype entryCount(const QList<TVersion> &versions)
{
    qsizetype n = 0;
    for (const TVersion &v : versions)
        n += v.Debugs.size();
    return n;
}

} // namespace

THistoryForm::THistoryForm(const Record &record, QWidget *parent)
    : SmallDialog(QStringLiteral("履歴"), QSize(640, 262), parent),
      m_snapshots(RecordHistory::snapshots(record.recordPath()))
{
    setObjectName(QStringLiteral("HistoryForm"));
    frame = addBevel(QStringLiteral("Bevel1"), QRect(8, 8, 624, 213));

    HistoryList = new QTreeWidget(this);
    HistoryList->setObjectName(QStringLiteral("HistoryList"));
    HistoryList->setGeometry(16, 16, 608, 155);
    HistoryList->setRootIsDecorated(false);
    HistoryList->setUniformRowHeights(true);
    HistoryList->setSelectionMode(QAbstractItemView::SingleSelection);
    HistoryList->setHeaderLabels({QStringLiteral("日時"), QStringLiteral("バージョン"),
                                  QStringLiteral("デバッグ"), QStringLiteral("サイズ"),
                                  QStringLiteral("現在との違い")});
    HistoryList->header()->setSectionsMovable(false);
    // The difference column gets no width: a tree view stretches its last section over the room
    // left, here about 608 - 350 = 258 pixels.
    for (const auto &[column, width] : {std::pair{timeColumn, 150}, std::pair{versionsColumn, 64},
                                        std::pair{entriesColumn, 56}, std::pair{sizeColumn, 80}})
        HistoryList->setColumnWidth(column, width);
    for (const RecordHistory::Snapshot &snapshot : std::as_const(m_snapshots))
        addRow(snapshot, record);

    explanation = new QLabel(
        m_snapshots.isEmpty()
            ? QStringLiteral("この記録の履歴はまだありません。保存で記録ファイルが置き換わるたびに、"
                             "それまでの内容が残ります。")
            : QStringLiteral("各行は、その日時の保存で置き換わる前の記録です。\n選んだ記録を別の記録「名前 "
                             "(日時)」として開きます。開いている記録はそのままです。"),
        this);
    explanation->setObjectName(QStringLiteral("Label1"));
    explanation->setGeometry(16, 176, 608, 40);
    explanation->setWordWrap(true);

    // The two buttons are centred as a pair: 242 + 75 + 6 + 75 = 398, which leaves 242 of the 640
    // on the right.
    OKBtn = addOkButton(QStringLiteral("OKBtn"), QRect(242, 229, 75, 25));
    OKBtn->setText(QStringLiteral("開く"));
    CancelBtn = addCancelButton(QStringLiteral("CancelBtn"), QRect(323, 229, 75, 25));

    // Nothing to open without a row: Enter then does nothing.
    const auto enableOk = [this] {
        OKBtn->setEnabled(!HistoryList->selectedItems().isEmpty());
    };
    connect(HistoryList, &QTreeWidget::itemSelectionChanged, this, enableOk);
    // Sent only for a double-click on a row, so one on the empty part of the list does not close
    // the dialog.
    connect(HistoryList, &QTreeWidget::itemDoubleClicked, this, [this] { done(mrOk); });
    // In single selection the current item is also the selected one, so OK has a row from the
    // start. An empty list has no first item.
    if (QTreeWidgetItem *first = HistoryList->topLevelItem(0))
        HistoryList->setCurrentItem(first);
    // An empty list sends no selection signal, so the button's state is set once by hand.
    enableOk();
    HistoryList->setFocus();
}

void THistoryForm::addRow(const RecordHistory::Snapshot &snapshot, const Record &record)
{
    // Made with the tree as parent, the item is appended at the end and belongs to the tree.
    auto *item = new QTreeWidgetItem(HistoryList);
    item->setText(timeColumn, snapshot.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    // Time and size come from the snapshot itself, so they stand in the row even when its content
    // cannot be read.
    item->setText(sizeColumn, sizeText(snapshot.size));
    for (const Column c : {versionsColumn, entriesColumn, sizeColumn})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    const ResultOf<QList<TVersion>> then = RecordHistory::read(snapshot, record.dateText());
    // An unreadable snapshot keeps its row, without counts and with the reason as a tooltip.
    // Leaving it out would shift the later rows against m_snapshots.
    if (!then) {
        item->setText(differenceColumn, QStringLiteral("読み込めません"));
        item->setToolTip(differenceColumn, then.error);
        return;
    }
    item->setText(versionsColumn, QString::number(then.value.size()));
    item->setText(entriesColumn, QString::number(entryCount(then.value)));
    item->setText(differenceColumn, differenceText(RecordHistory::compare(then.value, record.Versions())));
}

std::optional<RecordHistory::Snapshot> THistoryForm::chosen() const
{
    const QList<QTreeWidgetItem *> selected = HistoryList->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // value() gives a default snapshot for an index out of range; one row per snapshot keeps the
    // index in range.
    return m_snapshots.value(HistoryList->indexOfTopLevelItem(selected.first()));
}

QString THistoryForm::differenceText(const RecordHistory::Difference &difference)
{
    if (difference.same)
        return QStringLiteral("現在と同じ");
    QStringList parts;
    if (difference.onlyThen > 0)
        parts << QStringLiteral("現在にない内容 %1 件").arg(difference.onlyThen);
    if (difference.onlyNow > 0)
        parts << QStringLiteral("現在だけの内容 %1 件").arg(difference.onlyNow);
    // Both counts can be zero although the records are not the same; this text covers that case.
    // With 2 and 1 instead, the two parts are joined by "、".
    if (parts.isEmpty())
        return QStringLiteral("日付・バージョン名・順序だけ違う");
    return parts.join(QStringLiteral("、"));
}

QString THistoryForm::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 バイト").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}
