// The search in the main window: Ctrl+F, words typed, Enter opens the entry
// found through Open's path with the match selected in the memo; Escape
// leaves the user where he was.
#include "MainForm.h"

#include "Cp932.h"
#include "MainMenu.h"
#include "Record.h"
#include "ScriptedPrompts.h"
#include "SearchPanel.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

// Two versions; the second one's third entry holds the words, in
// half-width katakana and full-width letters, on its second line.
const QByteArray otherRecord = QByteArrayLiteral("[version]\r\ncount=2\r\n"
                                                 "name0=1.0.0.0\r\ndate0=2026/11/01\r\n"
                                                 "name1=1.1.0.0\r\ndate1=2026/12/01\r\n"
                                                 "[debug]\r\ncount0=1\r\ncount1=3\r\n"
                                                 "text0-0=first\r\ndate0-0=2026/11/01\r\n"
                                                 "text1-0=second\r\ndate1-0=2026/12/01\r\n"
                                                 "text1-1=third\r\ndate1-1=2026/12/02\r\n");

QString selected(const QPlainTextEdit &memo)
{
    return memo.textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

class TestSearchPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Record> m_record;
    ScriptedPrompts m_prompts;
    std::unique_ptr<TMainBody> m_window;

    SearchPanel &panel() const { return *m_window->searchPanel(); }
    QLineEdit &field() const { return *panel().findChild<QLineEdit *>(QStringLiteral("SearchEdit")); }

    void storeOther(const QString &text)
    {
        bool ok = false;
        const QByteArray entry = Cp932::encode(text, &ok);
        QVERIFY(ok);
        TestSupport::writeFile(m_dir->filePath(QStringLiteral("Other.mod")),
                               otherRecord + "text1-2=" + entry + "\r\ndate1-2=2026/12/03\r\n");
    }
    // Ctrl+F, then the words typed key by key, then the search's end.
    void find(const QString &words)
    {
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(panel().isVisible());
        QCOMPARE(QApplication::focusWidget(), &field());
        QSignalSpy searched(&panel(), &SearchPanel::searched);
        TestSupport::typeText(&field(), words);
        // Each key started a search; only the last one's end is told.
        for (int i = 0; i < 3 && (panel().isSearching() || searched.isEmpty()); ++i)
            searched.wait(10000);
        QVERIFY(!panel().isSearching());
    }
    // Types in the memo, as the user does.
    void type(const QString &text)
    {
        m_window->Document->moveCursor(QTextCursor::End);
        TestSupport::typeText(m_window->Document, text);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_record = std::make_unique<Record>(m_dir->path(), DateText(QLocale::c()),
                                            [] { return QDate(2026, 12, 16); });
        m_prompts.clear();
        m_window = std::make_unique<TMainBody>(*m_record, m_prompts);
        m_record->setAppName(QStringLiteral("Open"));
        m_record->ResetRecord();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void theMenuEntryIsCtrlF()
    {
        QAction *find = m_window->findAction();
        QCOMPARE(find->text(), QStringLiteral("検索(&F)..."));
        QCOMPARE(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY(m_window->menu->application->actions().contains(find));
    }

    // Ctrl+F, a word, Enter on the other record's entry: the open record is
    // saved first, the other opened, its version and entry selected and
    // the match selected in the memo.
    void enterOpensTheEntryFound()
    {
        storeOther(QStringLiteral("前置き%N%ＣＳＶの ﾓｼﾞﾊﾞｹ を直した"));
        type(QStringLiteral(" もじばけ前"));
        // Hiragana is not katakana: the open record's もじばけ is not found.
        find(QStringLiteral("csv モジバケ"));
        QCOMPARE(panel().hits().size(), 1);
        QCOMPARE(panel().hits().front().appName, QStringLiteral("Other"));

        QTest::keyClick(&field(), Qt::Key_Return);
        QVERIFY(!panel().isVisible());
        QCOMPARE(m_record->AppName(), QStringLiteral("Other"));
        QCOMPARE(m_window->Ver->currentIndex(), 1);
        QCOMPARE(m_window->Debug->currentIndex(), 2);
        QCOMPARE(selected(*m_window->Document), QStringLiteral("ＣＳＶ"));
        QCOMPARE(QApplication::focusWidget(), m_window->Document);
        // The record that was open went to its file before the other was read.
        QVERIFY(Cp932::decode(TestSupport::readFile(m_dir->filePath(QStringLiteral("Open.mod"))))
                    .contains(QStringLiteral("もじばけ前")));
    }

    // The open record is searched as it is in memory, listed first; a
    // phrase across a line break is selected across it.
    void findsTheOpenRecordUnsavedFirst()
    {
        storeOther(QStringLiteral("CSV 文字化け"));
        QTest::keyClick(m_window->Document, Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("まだ\nCSV\n文字化け"));
        find(QStringLiteral("\"csv 文字化け\""));
        QCOMPARE(panel().hits().size(), 2);
        QVERIFY(panel().hits().front().inOpenRecord);
        QCOMPARE(panel().hits().back().appName, QStringLiteral("Other"));

        QTest::keyClick(&field(), Qt::Key_Return);
        QCOMPARE(m_record->AppName(), QStringLiteral("Open"));
        QCOMPARE(selected(*m_window->Document), QStringLiteral("CSV\n文字化け"));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Open.mod"))));

        // Down then Enter in the field takes the next one.
        find(QString());
        QTest::keyClick(&field(), Qt::Key_Down);
        QTest::keyClick(&field(), Qt::Key_Enter);
        QCOMPARE(m_record->AppName(), QStringLiteral("Other"));
        QCOMPARE(selected(*m_window->Document), QStringLiteral("CSV 文字化け"));
    }

    // Escape puts the panel away and leaves record, selection, memo and
    // focus as they were; nothing is saved.
    void escapeLeavesTheUserWhereHeWas()
    {
        storeOther(QStringLiteral("needle"));
        m_window->Document->setFocus();
        type(QStringLiteral(" needle"));
        m_window->Document->moveCursor(QTextCursor::Start);
        m_window->Document->moveCursor(QTextCursor::Right, QTextCursor::KeepAnchor);
        const QTextCursor before = m_window->Document->textCursor();
        const QString text = m_record->Versions().front().Debugs.front().Text;

        find(QStringLiteral("needle"));
        QCOMPARE(panel().hits().size(), 2);
        QTest::keyClick(&field(), Qt::Key_Escape);
        QVERIFY(!panel().isVisible());
        QCOMPARE(m_record->AppName(), QStringLiteral("Open"));
        QCOMPARE(m_record->Versions().front().Debugs.front().Text, text);
        QCOMPARE(m_window->Document->textCursor(), before);
        QCOMPARE(QApplication::focusWidget(), m_window->Document);
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Open.mod"))));
    }

    // A paragraph the memo shows in pieces: the match after a piece break
    // is still selected as it is.
    void selectsInAMemoShownInPieces()
    {
        QString longLine;
        for (int i = 0; i < 5000; ++i)
            longLine += QStringLiteral("word%1 ").arg(i);
        storeOther(longLine + QStringLiteral("ﾆｰﾄﾞﾙ at the end"));
        find(QStringLiteral("ニードル"));
        QCOMPARE(panel().hits().size(), 1);
        QTest::keyClick(&field(), Qt::Key_Return);
        QVERIFY(m_window->Document->document()->blockCount() > 2);
        QCOMPARE(selected(*m_window->Document), QStringLiteral("ﾆｰﾄﾞﾙ"));
    }

    // An error on the way (the open record cannot be saved) keeps the
    // record open and shows the error box, as Open does.
    void aFailedSaveKeepsTheRecordOpen()
    {
        storeOther(QStringLiteral("needle"));
        m_record->setAppName(QStringLiteral("bad/name"));
        type(QStringLiteral("x"));
        find(QStringLiteral("needle"));
        QTest::keyClick(&field(), Qt::Key_Return);
        QCOMPARE(m_record->AppName(), QStringLiteral("bad/name"));
        QCOMPARE(m_prompts.texts(QStringLiteral("error")).size(), 1);
    }
};

QB_TEST_MAIN(TestSearchPanel)
#include "tst_searchpanel.moc"
