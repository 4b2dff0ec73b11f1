// The history dialog: the open record's earlier states, one row each.
#include "HistoryDialog.h"

#include "Record.h"
#include "RecordHistory.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Builds a history dialog over a temporary record and checks what it lists, which state it reports
// as chosen and how it words sizes and differences. init() makes a new directory and record before
// each test function and each data row, so no snapshots carry over. Tests that need history store
// it with snapshot() before they construct the form, then read the list widget back through rows()
// or drive it with key and mouse events. The last two tests call the form's static text functions
// directly and need no window.
class TestHistoryForm : public QObject
{
    Q_OBJECT

private:
    // Declared before m_record so that it is destroyed after it: the directory outlasts the record
    // kept in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Record> m_record;

    // Each row's columns joined by " | ".
    static QStringList rows(const THistoryForm &form)
    {
        QStringList out;
        for (int i = 0; i < form.HistoryList->topLevelItemCount(); ++i) {
            QStringList columns;
            for (int c = 0; c < form.HistoryList->columnCount(); ++c)
                columns << form.HistoryList->topLevelItem(i)->text(c);
            out << columns.join(QStringLiteral(" | "));
        }
        return out;
    }
    // A snapshot of the record's file holding bytes, taken at a UTC time.
    void snapshot(const QByteArray &bytes, const QDateTime &when)
    {
        // A failing QVERIFY here returns from this helper only; the calling test is marked failed
        // but runs on.
        QVERIFY(RecordHistory::keep(m_record->recordPath(), bytes, when));
    }
    static QDateTime utc(int day, int hour, int minute)
    {
        return QDateTime(QDate(2027, 1, day), QTime(hour, minute), Qt::UTC);
    }
    static QString local(const QDateTime &t)
    {
        // Snapshots are given in UTC but listed in local time, so expected rows go through the
        // same conversion and hold in whatever time zone the test runs.
        return t.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Today is fixed at 2027/01/04, the date written in the snapshot that must compare as the
        // same as the record.
        m_record =
            std::make_unique<Record>(m_dir->path(), DateText(QLocale::c()), [] { return QDate(2027, 1, 4); });
        m_record->setAppName(QStringLiteral("Tool"));
        m_record->SetDebugText(0, 0, QStringLiteral("now"));
    }

    void rowsNewestFirstAgainstTheRecordInMemory()
    {
        // Three entries under two versions. Only "now" is also in the record, so "gone" and the
        // text of the second version make the two that are missing from it.
        const QByteArray two =
            "[version]\r\ncount=2\r\n[debug]\r\ncount0=2\r\ntext0-0=now\r\ntext0-1=gone\r\n"
            "text1-0=デバッグの内容を書いてください。\r\n";
        const QByteArray same = "[version]\r\ncount=1\r\nname0=1.0.0.0\r\ndate0=2027/01/04\r\n[debug]\r\n"
                                "count0=1\r\ntext0-0=now\r\ndate0-0=2027/01/04\r\n";
        // The newlines add size but no entries: with them the file is a little over 2100 bytes,
        // and divided by 1024 that shows as 2.1 KB.
        snapshot(two + QByteArray(2000, '\n'), utc(2, 9, 0));
        snapshot(same, utc(3, 18, 30));
        // Still readable, as one version with one entry. That entry is not "now", so one content
        // is found only then and one only in the present record.
        snapshot("not [a record", utc(4, 1, 15));
        // This one cannot be read as a record: its row keeps the time and the size of 24 bytes,
        // leaves both counts blank and explains itself in the tooltip of the last column.
        snapshot("[version]\r\ncount=99999\r\n", utc(4, 1, 16));

        THistoryForm form(*m_record);

        QCOMPARE(form.windowTitle(), QStringLiteral("履歴"));
        QCOMPARE(form.OKBtn->text(), QStringLiteral("開く"));
        QCOMPARE(form.CancelBtn->text(), QStringLiteral("キャンセル"));
        QCOMPARE(rows(form),
                 (QStringList{
                     local(utc(4, 1, 16)) + QStringLiteral(" |  |  | 24 バイト | 読み込めません"),
                     local(utc(4, 1, 15)) +
                         QStringLiteral(" | 1 | 1 | 13 バイト | 現在にない内容 1 件、現在だけの内容 1 件"),
                     local(utc(3, 18, 30)) + QStringLiteral(" | 1 | 1 | 105 バイト | 現在と同じ"),
                     local(utc(2, 9, 0)) + QStringLiteral(" | 2 | 3 | 2.1 KB | 現在にない内容 2 件")}));
        // The first row is selected, so Enter opens the newest state.
        QCOMPARE(form.HistoryList->selectedItems(),
                 QList<QTreeWidgetItem *>{form.HistoryList->topLevelItem(0)});
        QVERIFY(form.OKBtn->isEnabled());
        QCOMPARE(form.chosen()->time, utc(4, 1, 16));
        QVERIFY(form.HistoryList->topLevelItem(0)->toolTip(4).contains(
            QStringLiteral("正しい記録ファイルではありません")));

        // Row 2 is the 18:30 snapshot. The chosen path must lead to a file with exactly the bytes
        // that were kept.
        form.HistoryList->setCurrentItem(form.HistoryList->topLevelItem(2));
        QCOMPARE(form.chosen()->time, utc(3, 18, 30));
        QCOMPARE(TestSupport::readFile(form.chosen()->path), same);
        // clearSelection() leaves the current item as it is, so this shows that the choice and the
        // button follow the selection and not the current item.
        form.HistoryList->clearSelection();
        QVERIFY(!form.chosen());
        QVERIFY(!form.OKBtn->isEnabled());
    }

    void noHistoryYet()
    {
        THistoryForm form(*m_record);
        QCOMPARE(form.HistoryList->topLevelItemCount(), 0);
        QVERIFY(!form.OKBtn->isEnabled());
        QVERIFY(!form.chosen());
        QVERIFY(form.explanation->text().startsWith(QStringLiteral("この記録の履歴はまだありません。")));
    }

    // Enter opens the selected state and nothing without one; a double-click
    // opens the state clicked.
    void keysAndClicks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result"); // 0: still open
        QTest::addColumn<int>("row");    // chosen then
        QTest::newRow("Enter") << "enter" << 1 << 0;
        QTest::newRow("Enter with no row selected") << "enter without selection" << 0 << -1;
        QTest::newRow("Down, then Enter") << "down enter" << 1 << 1;
        // Cancelling gives 2, which keeps it apart from the 0 of a dialog still open. The
        // selection outlives the closing, so row 0 is still chosen.
        QTest::newRow("Escape") << "escape" << 2 << 0;
        QTest::newRow("a double-click on the second row") << "double-click" << 1 << 1;
    }
    void keysAndClicks()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(int, row);
        // Stored oldest first, so the 11:00 state becomes row 0 and the 10:00 state row 1.
        snapshot("[debug]\r\ntext0-0=older\r\n", utc(3, 10, 0));
        snapshot("[debug]\r\ntext0-0=newer\r\n", utc(3, 11, 0));
        THistoryForm form(*m_record);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *list = form.HistoryList;
        QVERIFY(list->hasFocus());
        if (action == QLatin1String("enter without selection"))
            list->clearSelection();
        if (action.startsWith(QLatin1String("down")))
            QTest::keyClick(list, Qt::Key_Down);
        // The action names combine: "down enter" matches here and in the test above, so it sends
        // Down and then Return, while "enter without selection" sends Return after the selection
        // is cleared.
        if (action.contains(QLatin1String("enter")))
            QTest::keyClick(list, Qt::Key_Return);
        if (action == QLatin1String("escape"))
            QTest::keyClick(list, Qt::Key_Escape);
        if (action == QLatin1String("double-click")) {
            // visualItemRect() answers in viewport coordinates, so the mouse events go to the
            // viewport and not to the list itself.
            const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(form.isVisible(), result == 0);
        QCOMPARE(form.result(), result);
        const std::optional<RecordHistory::Snapshot> chosen = form.chosen();
        // No choice is turned into a null QDateTime, which lets row -1 be compared in the same way
        // as the others.
        QCOMPARE(chosen ? chosen->time : QDateTime(), row < 0    ? QDateTime()
                                                      : row == 0 ? utc(3, 11, 0)
                                                                 : utc(3, 10, 0));
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The casts matter: QTest requires the type of each value to match its column, and a plain
        // int would not fit a qint64 column.
        QTest::newRow("bytes") << qint64(1023) << QStringLiteral("1023 バイト");
        QTest::newRow("a kilobyte") << qint64(1024) << QStringLiteral("1.0 KB");
        QTest::newRow("kilobytes") << qint64(1536) << QStringLiteral("1.5 KB");
        // 5 MB and half of another: 512 * 1024 is 0.5 of 1024 * 1024, hence 5.5.
        QTest::newRow("megabytes") << qint64(5 * 1024 * 1024 + 512 * 1024) << QStringLiteral("5.5 MB");
    }
    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(THistoryForm::sizeText(bytes), text);
    }

    void differences_data()
    {
        QTest::addColumn<int>("onlyThen");
        QTest::addColumn<int>("onlyNow");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("text");
        QTest::newRow("the same") << 0 << 0 << true << QStringLiteral("現在と同じ");
        // Both counts are zero here as in the row before; only the same flag separates an
        // identical state from one with equal contents but other details.
        QTest::newRow("dates or names only")
            << 0 << 0 << false << QStringLiteral("日付・バージョン名・順序だけ違う");
        QTest::newRow("lost since") << 3 << 0 << false << QStringLiteral("現在にない内容 3 件");
        QTest::newRow("added since") << 0 << 2 << false << QStringLiteral("現在だけの内容 2 件");
        QTest::newRow("both") << 1 << 4 << false
                              << QStringLiteral("現在にない内容 1 件、現在だけの内容 4 件");
    }
    void differences()
    {
        QFETCH(int, onlyThen);
        QFETCH(int, onlyNow);
        QFETCH(bool, same);
        QFETCH(QString, text);
        // The braces fill the argument by position: contents only in the old state, contents only
        // in the present one, then whether they are the same.
        QCOMPARE(THistoryForm::differenceText({onlyThen, onlyNow, same}), text);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QB_TEST_MAIN(TestHistoryForm)
#include "tst_historyform.moc"
