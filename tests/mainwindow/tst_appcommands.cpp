// The commands of the main window's menu bar: open, save, rename, new,
// exit, the start-up registration and the help entries.
#include "MainForm.h"

#include "About.h"
#include "AppInput.h"
#include "AutoSave.h"
#include "Cp932.h"
#include "FileDialog.h"
#include "HistoryDialog.h"
#include "MainMenu.h"
#include "Output.h"
#include "Record.h"
#include "ReportCommands.h"
#include "ScriptedPrompts.h"
#include "StartupRegistration.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "VerDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

using Answer = Prompts::Answer;

// The name a fresh record carries once init has run, so its file is this plus ".mod". When that
// name is taken, the tests expect a number appended: "2", then "3".
const QString base = QStringLiteral("新規アプリケーション");
// The bare text of the box. rename_data has a local of the same name that puts the kind of box in
// front of it, and reaches this one through the :: prefix.
const QString overwriteQuestion =
    QStringLiteral("すでに同じ名前のアプリケーションがあります。\r\n上書きしますか?");
const QString deleteFailed =
    QStringLiteral("削除に失敗しました。\r\n存在しないか、他のアプリケーションが開いています。\r\n"
                   "前者の場合、問題ありませんが、\r\n後者の場合、うっとおしいなら自分で削除してください。");

// A registration kept in memory; the autostart entry itself is tested with
// the desktop layer.
class FakeStartup : public StartupRegistration
{
public:
    // What the command left behind. The tests set it before triggering a menu entry and read it
    // afterwards, so it stands for the state of the real entry.
    bool registered = false;
    // Makes add() fail without touching registered, the way a place that cannot be written would.
    bool failAdd = false;
    QString storeDescription() const override { return QStringLiteral("自動起動エントリ X を使用します。"); }
    // The text given to failure() is what the window is expected to show in its error box, word
    // for word. On failure registered keeps its earlier value, so a failed add never looks like a
    // registration.
    Result add() override
    {
        if (failAdd)
            return Result::failure(QStringLiteral("X に書き込めません"));
        registered = true;
        return Result::success();
    }
    // std::exchange hands back the old value while clearing it, so the result is true just when
    // there was something to remove. A second call in a row returns false, which is how the
    // "remove when not registered" row gets its failure notice.
    bool remove() override { return std::exchange(registered, false); }
};

} // namespace

class TestAppCommands : public QObject
{
    Q_OBJECT

private:
    // Declared first, so the folder outlives the record, the dialogs and the window that work in
    // it. It is replaced in init, not in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Record> m_record;
    ScriptedPrompts m_prompts;
    FakeStartup m_startup;
    std::unique_ptr<TFileForm> m_fileForm;
    // The dialogs the window asked to run, in order, kept for counting and comparing addresses
    // only. A history dialog belongs to the window, so its pointer must not be followed later.
    QList<QDialog *> m_dialogsRun;
    std::unique_ptr<TAboutBox> m_about;
    std::unique_ptr<TOutSetForm> m_outSet;
    std::unique_ptr<TInputForm> m_input;
    // Holds references to m_record and m_prompts and plain pointers to the dialogs above, and owns
    // none of them. It therefore stands after them here and goes first in cleanup.
    std::unique_ptr<TMainBody> m_window;
    QList<QUrl> m_opened;
    // The chooser's answer: the item to select (empty: none) and OK or Cancel.
    std::optional<QString> m_choice;
    // 1 stands for OK and 2 for Cancel, here and in m_historyResult. Cancel is the default, so a
    // test that opens a record has to ask for OK itself.
    int m_chooserResult = 2;
    // The history's answer: the row to select (-1: none) and OK or Cancel;
    // and what it showed: each row's columns joined by " | ".
    int m_historyRow = 0;
    int m_historyResult = 1;
    QStringList m_historyRows;

    // The name is used as it stands, so the empty name gives the file ".mod" and "My.Tool" gives
    // "My.Tool.mod".
    QString file(const QString &name) const { return m_dir->filePath(name + QStringLiteral(".mod")); }
    // Raw bytes, not text: anything beyond ASCII has to go through Cp932::encode before it is
    // compared with them.
    QByteArray stored(const QString &name) const { return TestSupport::readFile(file(name)); }
    // Writes the file directly, without a Record, so a test can put a record on disk that the
    // program has not seen. The key text0-0 is the entry that SetDebugText(0, 0, ...) changes:
    // version 0, entry 0. The creator line lets a test tell whose information a file carries.
    void storeRecord(const QString &name, const QString &entryText,
                     const QString &creator = QStringLiteral("someone"))
    {
        TestSupport::writeFile(file(name), Cp932::encode(QStringLiteral("[debug]\r\ntext0-0=") + entryText +
                                                         QStringLiteral("\r\n[application]\r\ncreator=") +
                                                         creator + QStringLiteral("\r\n")));
    }
    // Hidden files are included because names such as ".NET Helper.mod" or ".mod" begin with a dot
    // and would otherwise be missed on Unix. Folders are left out, and the order by name lets the
    // result be compared with a fixed list.
    QStringList files() const
    {
        return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Reads the record in memory, not the file: a change shows here before any save. It needs at
    // least one version holding one entry.
    QString entry() const { return m_record->Versions().at(0).Debugs.at(0).Text; }
    // Types at the end of the memo, as the user does.
    void type(const QString &text)
    {
        // The keys go through the memo and so take the same way into the record as a user's
        // typing, unlike SetDebugText, which changes the record directly. Moving to the end first
        // makes the new text follow what is there.
        m_window->Document->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_window->Document, text);
    }

    // Called while the window has the history dialog open. The rows are copied out as text because
    // the dialog is the window's own and may be gone by the time a test looks at them.
    int answerHistory(THistoryForm &form)
    {
        m_historyRows.clear();
        QTreeWidget *list = form.HistoryList;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList columns;
            for (int c = 0; c < list->columnCount(); ++c)
                columns << list->topLevelItem(i)->text(c);
            m_historyRows << columns.join(QStringLiteral(" | "));
        }
        // A negative row stands for OK pressed with nothing selected, so any selection the dialog
        // made by itself has to be cleared.
        if (m_historyRow < 0)
            list->clearSelection();
        else
            list->setCurrentItem(list->topLevelItem(m_historyRow));
        return m_historyResult;
    }
    // The record of name saved with each text in turn, a state of its history each.
    void saveInTurn(const QString &name, const QStringList &texts)
    {
        // Each save that replaces a stored state moves that state into the history, and the last
        // text is the current one. So n texts give n - 1 rows: "one", "two", "three" leave "two"
        // and "one" to choose from.
        m_record->setAppName(name);
        for (const QString &text : texts) {
            m_record->SetDebugText(0, 0, text);
            m_window->SaveClick();
        }
    }
    // The name a row's state opens under: its time as the row shows it.
    static QString broughtBackName(const QString &name, const QString &row)
    {
        // Takes the first column and reduces it to what a file name can hold. A row starting
        // "2026/12/16 09:05:00 | " gives the stamp "20261216-090500", and with the name "Tool" the
        // result is "Tool (20261216-090500)".
        QString stamp = row.section(QStringLiteral(" | "), 0, 0);
        stamp.remove(QLatin1Char('/')).remove(QLatin1Char(':')).replace(QLatin1Char(' '), QLatin1Char('-'));
        return name + QStringLiteral(" (") + stamp + QLatin1Char(')');
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A fixed day and the C locale keep dates and their text the same on whatever machine and
        // day the tests run.
        m_record = std::make_unique<Record>(m_dir->path(), DateText(QLocale::c()),
                                            [] { return QDate(2026, 12, 16); });
        m_prompts.clear();
        m_startup = FakeStartup{};
        m_fileForm = std::make_unique<TFileForm>(m_dir->path());
        m_about = std::make_unique<TAboutBox>();
        m_outSet = std::make_unique<TOutSetForm>(m_dir->path(), m_prompts);
        m_input = std::make_unique<TInputForm>(*m_record, m_prompts);
        m_window = std::make_unique<TMainBody>(*m_record, m_prompts);
        m_window->setDialogs(
            {m_fileForm.get(), nullptr, nullptr, m_about.get(), m_outSet.get(), m_input.get()});
        m_window->setStartupRegistration(&m_startup);
        // Keeps rescue copies inside the temporary folder. Being in a subfolder, they do not turn
        // up in files().
        m_window->setRescueFolders({m_dir->filePath(QStringLiteral("rescue"))});
        m_opened.clear();
        // Addresses are noted instead of opened, so no browser or mail program starts during the
        // tests.
        m_window->setUrlOpener([this](const QUrl &url) { m_opened << url; });
        m_choice.reset();
        m_chooserResult = 2;
        m_historyRow = 0;
        m_historyResult = 1;
        m_historyRows.clear();
        m_dialogsRun.clear();
        // Takes the place of running a dialog modally, which would wait for a user forever. What
        // it returns is what the window takes for the dialog's result.
        m_window->setDialogRunner([this](QDialog &dialog) {
            m_dialogsRun << &dialog;
            if (&dialog == m_fileForm.get()) {
                // The chooser is never really shown here, so its show handler is called by hand;
                // the list must reflect the folder at this moment before it is searched.
                m_fileForm->FormShow();
                // Three cases: no value leaves the selection as FormShow made it, an empty string
                // clears it, and a name selects that file.
                if (m_choice && m_choice->isEmpty()) {
                    m_fileForm->FileList->clearSelection();
                } else if (m_choice) {
                    const auto found = m_fileForm->FileList->findItems(*m_choice, Qt::MatchExactly);
                    // qFail marks the test as failed but does not leave the function, so the
                    // runner goes on and still returns a result to the window.
                    if (found.size() != 1)
                        QTest::qFail("the file to choose is not listed", __FILE__, __LINE__);
                    else
                        m_fileForm->FileList->setCurrentItem(found.first());
                }
                return m_chooserResult;
            }
            // The fixture does not create this dialog and has no address to compare, so it is
            // recognised by its type.
            if (auto *history = qobject_cast<THistoryForm *>(&dialog))
                return answerHistory(*history);
            // Any other dialog counts as closed with OK, without anything being entered in it.
            return 1;
        });
        m_window->FormCreate(0, 32, QRect(0, 0, 1024, 768));
    }

    void cleanup()
    {
        // Checked before anything is torn down: an answer left in the script means that a box the
        // test expected never came up, which no other comparison might notice.
        QVERIFY2(m_prompts.scriptUsedUp(), "an answer was not asked for");
        // The window goes first because it refers to everything reset below it. FormDestroy is not
        // called, so the save at the program's end takes place only in tests that call it
        // themselves.
        m_window.reset();
        m_input.reset();
        m_outSet.reset();
        m_about.reset();
        m_fileForm.reset();
        m_record.reset();
    }

    // Each command's Ctrl key, shown in its menu, runs it from the memo and
    // from a selector alike.
    void ctrlKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("focus");
        const QList<std::pair<QString, QKeySequence>> commands{
            {"Open1", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"Save2", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"New1", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"AddDeb", QKeySequence(Qt::CTRL | Qt::Key_E)},
            {"AddVer", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
            {"O4", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"A1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
        };
        // Seven commands with two places for the focus give fourteen rows. The strings are object
        // names: "Document" is the memo and "Ver" the version selector.
        for (const auto &[action, keys] : commands)
            for (const QString &focus : {QStringLiteral("Document"), QStringLiteral("Ver")})
                QTest::addRow("%s in %s", qPrintable(keys.toString()), qPrintable(focus))
                    << action << keys << focus;
    }
    void ctrlKeys()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, focus);
        // init leaves this dialog null, as no other test runs it. AddVer needs one, and its
        // address is what the test counts below.
        TVerForm verForm;
        m_window->setDialogs(
            {m_fileForm.get(), nullptr, &verForm, m_about.get(), m_outSet.get(), m_input.get()});
        QStringList chosen;
        // Returning no value cancels the output, so no report is written. The proposal noted in
        // chosen is enough to show that the command ran.
        m_window->report()->setFileChooser([&chosen](const QString &proposed) {
            chosen << proposed;
            return std::optional<QString>();
        });
        const QString name = m_record->AppName();
        m_window->show();
        // Qt delivers shortcuts to the active window, so keys sent before activation would reach
        // nothing and the test would fail by chance.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *target = m_window->findChild<QWidget *>(focus);
        target->setFocus();

        auto *command = m_window->findChild<QAction *>(action);
        // What the menu shows beside the caption.
        QCOMPARE(command->shortcut(), keys);
        QTest::keySequence(target, keys);

        // Reduces each command to one number that must be 1. A fresh record has one entry, so
        // after AddDeb the size is 2 and 2 - 1 = 1. Where something is counted, a command run
        // twice by one key press gives 2 and fails. The last branch belongs to A1, which shows a
        // notice here.
        const QString happened =
            action == "Open1"    ? QString::number(m_dialogsRun.count(m_fileForm.get()))
            : action == "Save2"  ? QString::number(QFile::exists(file(name)))
            : action == "New1"   ? QString::number(m_record->AppName() != name)
            : action == "AddDeb" ? QString::number(m_record->Versions()[0].Debugs.size() - 1)
            : action == "AddVer" ? QString::number(m_dialogsRun.count(&verForm))
            : action == "O4"     ? QString::number(chosen.size())
                                 : QString::number(m_prompts.texts(QStringLiteral("notice")).size());
        QCOMPARE(happened, QStringLiteral("1"));
        m_window->hide();
    }

    void menuBar()
    {
        // Flattens the whole bar into strings, one for each menu: object name, caption, then the
        // entries in brackets. Comparing all of it at once catches an entry that was moved,
        // renamed or dropped, and a changed access key.
        const QMenuBar *bar = m_window->mainMenu;
        QStringList layout;
        for (const QAction *top : bar->actions()) {
            QStringList entries;
            for (const QAction *a : top->menu()->actions()) {
                // A separator has no caption worth comparing, so it is written as its name and a
                // dash: N5 becomes "N5:-".
                entries << (a->isSeparator() ? a->objectName() + QStringLiteral(":-")
                                             : a->objectName() + QLatin1Char(':') + a->text());
                // The two must be equal: a separator has no picture, and an entry without a
                // picture fails here.
                QCOMPARE(a->icon().isNull(), a->isSeparator());
            }
            layout << top->menu()->objectName() + QLatin1Char(':') + top->text() + QLatin1Char('[') +
                          entries.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        QCOMPARE(layout,
                 (QStringList{
                     QStringLiteral("N4:アプリケーション(&A)[Open1:開く(&O),Find:検索(&F)...,Save2:保存(&S),"
                                    "History1:履歴(&H)...,N5:-,CN1:名前変更(&C),"
                                    "I2:情報入力(&I),N6:-,New1:新規作成(&N),N7:-,X2:終了(&X)]"),
                     QStringLiteral("O3:出力(&O)[O4:出力(&O),A1:仮出力(&A),N2:-,M3:出力メニュー(&M)]"),
                     QStringLiteral(
                         "N12:スタートアップ(&S)[N13:Windows起動時に自動実行(&A),N1:上記の設定を解除(&D)]"),
                     QStringLiteral("Help2:ヘルプ(&H)[About1:バージョン情報(&A),N14:-,H2:作者のページ(&H),"
                                    "M4:作者へメール(&M)]"),
                 }));
        // Fourteen pictures, no two alike, and those of the added entries.
        QList<QIcon> images = menuPictures();
        // The menus above hold sixteen entries besides the separators: these fourteen pictures and
        // the two appended next, for search and history.
        QCOMPARE(images.size(), 14);
        images << findPicture() << historyPicture();
        for (qsizetype i = 0; i < images.size(); ++i)
            for (qsizetype j = i + 1; j < images.size(); ++j)
                QVERIFY2(images[i].pixmap(16, 16).toImage() != images[j].pixmap(16, 16).toImage(),
                         qPrintable(QStringLiteral("pictures %1 and %2").arg(i).arg(j)));
    }

    void openCancelledWritesNothing()
    {
        // The change is made in the record only. With Cancel from the chooser the save that
        // precedes loading must not happen either, so the folder stays empty and the text stays in
        // memory.
        m_record->SetDebugText(0, 0, QStringLiteral("unsaved"));
        m_window->OpenClick();
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(entry(), QStringLiteral("unsaved"));
    }

    void openSavesThenLoadsTheChosenRecord_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // A dot inside the name shows that only the final ".mod" is cut off: "My.Tool.mod" must
        // open as "My.Tool", not as "My".
        QTest::newRow("another application")
            << QStringLiteral("My.Tool.mod") << QStringLiteral("My.Tool") << QStringLiteral("stored");
    }
    void openSavesThenLoadsTheChosenRecord()
    {
        QFETCH(QString, choice);
        QFETCH(QString, name);
        QFETCH(QString, text);
        storeRecord(QStringLiteral("My.Tool"), QStringLiteral("stored"));
        m_record->SetDebugText(0, 0, QStringLiteral("typed before"));
        if (!choice.isEmpty())
            m_choice = choice;
        m_chooserResult = 1;

        m_window->OpenClick();

        // The old record must have reached its own file under its old name, which means the save
        // came before the load replaced both name and text.
        QVERIFY(stored(base).contains("text0-0=typed before"));
        QCOMPARE(m_record->AppName(), name);
        // Panel 6 of the status display shows the record's name. It is compared alongside AppName
        // throughout, since the window has to refresh it after the record changes.
        QCOMPARE(m_window->panelText(6), name);
        QCOMPARE(entry(), text);
        // The empty name's record is the file ".mod", which the chooser lists.
        m_record->SetDebugText(0, 0, QStringLiteral("after"));
        m_window->SaveClick();
        QVERIFY(stored(name).contains("text0-0=after"));
    }

    // OK with no file selected (the list emptied under it) opens nothing:
    // never a record of the empty name.
    void openWithNothingSelectedOpensNothing()
    {
        storeRecord(QStringLiteral("My.Tool"), QStringLiteral("stored"));
        m_record->SetDebugText(0, 0, QStringLiteral("typed before"));
        // An empty string, not a missing value: it makes the runner clear the chooser's selection
        // before it answers OK.
        m_choice = QString();
        m_chooserResult = 1;
        m_window->OpenClick();
        QCOMPARE(m_record->AppName(), base);
        QCOMPARE(entry(), QStringLiteral("typed before"));
        // Not even the open record was saved, although it had been changed: with nothing chosen
        // the command ends before its save.
        QCOMPARE(files(), QStringList{QStringLiteral("My.Tool.mod")});
    }

    // A record copied from Windows as "c.MOD" opens as the record of "c",
    // and is saved under the file name the program uses.
    void openARecordWithTheExtensionInCapitals()
    {
        storeRecord(QStringLiteral("c"), QStringLiteral("from windows"));
        QVERIFY(QFile::rename(file(QStringLiteral("c")), m_dir->filePath(QStringLiteral("c.MOD"))));
        m_choice = QStringLiteral("c.MOD");
        m_chooserResult = 1;
        m_window->OpenClick();
        QCOMPARE(m_record->AppName(), QStringLiteral("c"));
        QCOMPARE(entry(), QStringLiteral("from windows"));
        m_record->SetDebugText(0, 0, QStringLiteral("changed"));
        m_window->SaveClick();
        // Name filters of QDir ignore case by default, so a "c.MOD" left beside the new file would
        // be listed too and the comparison would fail.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("c.*")}, QDir::Files),
                 QStringList{QStringLiteral("c.mod")});
        QVERIFY(stored(QStringLiteral("c")).contains("text0-0=changed"));
    }

    void openTheOpenApplicationReadsItBack()
    {
        // Two lines joined by CR LF, in a file that keeps an entry under one key: the break has to
        // survive writing and reading unchanged.
        m_record->SetDebugText(0, 0, QStringLiteral("line 1\r\nline 2"));
        m_choice = base + QStringLiteral(".mod");
        m_window->SaveClick();
        m_chooserResult = 1;
        m_window->OpenClick();
        QCOMPARE(m_record->AppName(), base);
        QCOMPARE(entry(), QStringLiteral("line 1\r\nline 2"));
    }

    void openStopsWhenTheSaveFails()
    {
        storeRecord(QStringLiteral("Other"), QStringLiteral("other"));
        // An empty file that exists but is read-only makes the save fail. The tests below use the
        // same arrangement.
        TestSupport::writeFile(file(base), "");
        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner));
        m_record->SetDebugText(0, 0, QStringLiteral("kept"));
        m_choice = QStringLiteral("Other.mod");
        m_chooserResult = 1;
        m_window->OpenClick();
        QCOMPARE(m_prompts.texts(QStringLiteral("error")),
                 QStringList{file(base) + QStringLiteral(" に書き込めません")});
        // Had the load gone on after the failed save, the name would be "Other" and the text
        // "kept" would be lost from memory without being in any file.
        QCOMPARE(m_record->AppName(), base);
        QCOMPARE(entry(), QStringLiteral("kept"));
        // Write permission is given back so that the temporary folder can be removed on systems
        // that refuse to delete read-only files.
        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner | QFile::WriteOwner));
        m_prompts.clear();
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("otherExists");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("filesAfter");
        QTest::addColumn<QString>("nameAfter");
        const QString oldFile = QStringLiteral("Old.mod");
        // Each question with the kind of box that asks it.
        const QString deleteOld = QStringLiteral("confirmYesNo: Old\r\nを削除しますか?");
        // The box kind is part of the expected text, so asking the right question in the wrong
        // sort of box fails too. The :: prefix is needed because this name hides the outer one.
        const QString overwriteQuestion = QStringLiteral("warningYesCancel: ") + ::overwriteQuestion;
        QTest::newRow("new name, keep the old file")
            << QStringLiteral("New") << false << QList<Answer>{Answer::No} << QStringList{deleteOld}
            << QStringList{QStringLiteral("New.mod"), oldFile} << QStringLiteral("New");
        QTest::newRow("new name, delete the old file")
            << QStringLiteral("New") << false << QList<Answer>{Answer::Yes} << QStringList{deleteOld}
            << QStringList{QStringLiteral("New.mod")} << QStringLiteral("New");
        // Overwriting is asked before deleting, and Cancel ends the command there: a single
        // question, both files in place and the old name kept.
        QTest::newRow("existing name, overwrite cancelled")
            << QStringLiteral("Other") << true << QList<Answer>{Answer::Cancel}
            << QStringList{overwriteQuestion} << QStringList{oldFile, QStringLiteral("Other.mod")}
            << QStringLiteral("Old");
        // Two answers in the order of the questions: Yes to overwriting "Other", then No to
        // deleting "Old".
        QTest::newRow("existing name, overwritten")
            << QStringLiteral("Other") << true << QList<Answer>{Answer::Yes, Answer::No}
            << QStringList{overwriteQuestion, deleteOld} << QStringList{oldFile, QStringLiteral("Other.mod")}
            << QStringLiteral("Other");
        // The file is its own new file: it is written, not deleted.
        QTest::newRow("the open name, kept whole")
            << QStringLiteral("Old") << false << QList<Answer>{Answer::Yes, Answer::Yes}
            << QStringList{overwriteQuestion, deleteOld} << QStringList{oldFile} << QStringLiteral("Old");
        // An empty name that was confirmed is accepted and gives ".mod". Cancelling the input is
        // something else and has its own test below.
        QTest::newRow("empty name") << QString() << false << QList<Answer>{Answer::No}
                                    << QStringList{deleteOld} << QStringList{QStringLiteral(".mod"), oldFile}
                                    << QString();
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, otherExists);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, filesAfter);
        QFETCH(QString, nameAfter);
        storeRecord(QStringLiteral("Old"), QStringLiteral("old"), QStringLiteral("old info"));
        QVERIFY(m_record->LoadRecord(QStringLiteral("Old")));
        m_record->SetDebugText(0, 0, QStringLiteral("renamed"));
        // Stored after "Old" was loaded, so the record in memory knows nothing of this file and
        // the command has to find it on disk.
        if (otherExists)
            storeRecord(QStringLiteral("Other"), QStringLiteral("other"), QStringLiteral("other info"));
        m_prompts.answerInput(typed);
        for (Answer a : answers)
            m_prompts.answer(a);

        m_window->RenameClick();

        QCOMPARE(m_prompts.lastInputCaption, QStringLiteral("アプリケーション名入力"));
        QCOMPARE(m_prompts.lastInputPrompt, QStringLiteral("新しい名前を入力してください。"));
        QCOMPARE(m_prompts.lastInputInitial, QStringLiteral("Old"));
        // The input box is left out, since its three texts were compared above. What remains is
        // matched in the order asked.
        QStringList questions;
        for (const auto &s : m_prompts.shown())
            if (s.kind != QLatin1String("input"))
                questions << s.kind + QStringLiteral(": ") + s.text;
        QCOMPARE(questions, asked);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), filesAfter);
        QCOMPARE(m_record->AppName(), nameAfter);
        QCOMPARE(m_window->panelText(6), nameAfter);
        // True whenever the record was written. "New", "Other" and the empty name pass by the
        // first part. Renaming "Old" to "Old" passes by the second, as both questions came up.
        // What is left is the cancelled overwrite, with the name "Old" and one question.
        if (nameAfter != QLatin1String("Old") || asked.size() == 2) {
            const QByteArray after = stored(nameAfter);
            QVERIFY(after.contains("text0-0=renamed"));
            // The information follows the record, also over another application's.
            QVERIFY2(after.contains("[application]\r\ncreator=old info\r\n"), after);
            QVERIFY(!after.contains("other info"));
        } else {
            // After the cancelled overwrite neither file may have changed: "Old" still lacks the
            // text typed in memory.
            QVERIFY(stored(QStringLiteral("Old")).contains("text0-0=old"));
            QVERIFY(stored(QStringLiteral("Other")).contains("creator=other info"));
        }
        // A file left behind keeps what it held.
        if (files().contains(QStringLiteral("Old.mod")) && nameAfter != QLatin1String("Old"))
            QVERIFY(stored(QStringLiteral("Old")).contains("creator=old info"));
    }

    // Over another application's record, the open record's information goes
    // with it when its file has some; when it has none, the target keeps
    // its own. Either way the rest of the target's file is the open record.
    void renameOverARecordWithOrWithoutInformation_data()
    {
        QTest::addColumn<QByteArray>("openFile");
        QTest::addColumn<QByteArray>("information");
        // The empty "info=" line belongs to the expected bytes: the section is carried over whole,
        // keys without a value included.
        QTest::newRow("the open record has information")
            << QByteArray("[debug]\r\ntext0-0=old\r\n[application]\r\ncreator=old info\r\ninfo=\r\n")
            << QByteArray("[application]\r\ncreator=old info\r\ninfo=\r\n");
        QTest::newRow("the open record has none") << QByteArray("[debug]\r\ntext0-0=old\r\n")
                                                  << QByteArray("[application]\r\ncreator=other info\r\n");
        // A section header with no keys beneath it counts as having no information, so the target
        // keeps its own creator line.
        QTest::newRow("the open record has only an empty section")
            << QByteArray("[debug]\r\ntext0-0=old\r\n[application]\r\n")
            << QByteArray("[application]\r\ncreator=other info\r\n");
    }
    void renameOverARecordWithOrWithoutInformation()
    {
        QFETCH(QByteArray, openFile);
        QFETCH(QByteArray, information);
        // Written as raw bytes because storeRecord always adds a creator line, and two of the rows
        // need a file without one.
        TestSupport::writeFile(file(QStringLiteral("Old")), openFile);
        QVERIFY(m_record->LoadRecord(QStringLiteral("Old")));
        m_record->SetDebugText(0, 0, QStringLiteral("renamed"));
        storeRecord(QStringLiteral("Other"), QStringLiteral("other"), QStringLiteral("other info"));
        m_prompts.answerInput(QStringLiteral("Other"));
        m_prompts.answer(Answer::Yes); // overwrite
        m_prompts.answer(Answer::No);  // keep Old.mod

        m_window->RenameClick();

        const QByteArray after = stored(QStringLiteral("Other"));
        QVERIFY2(after.contains("text0-0=renamed\r\n"), after);
        QVERIFY2(after.contains(information), after);
        // The information replaces the target's section instead of being added as a second one.
        QCOMPARE(after.count("[application]"), 1);
        // The renamed text goes to the new file alone. The old file, kept on request, stays the
        // same byte for byte.
        QCOMPARE(stored(QStringLiteral("Old")), openFile);
    }

    // A target that cannot be written is refused before the questions, with
    // the save's error box: the old file is never asked away, and the text
    // still reaches it at the end.
    void renameToATargetThatCannotBeWrittenIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("read-only file") << QStringLiteral("file");
        QTest::newRow("folder of that name") << QStringLiteral("folder");
    }
    void renameToATargetThatCannotBeWrittenIsRefused()
    {
        QFETCH(QString, target);
        storeRecord(QStringLiteral("Old"), QStringLiteral("old"), QStringLiteral("old info"));
        const QByteArray oldBytes = stored(QStringLiteral("Old"));
        QVERIFY(m_record->LoadRecord(QStringLiteral("Old")));
        m_record->SetDebugText(0, 0, QStringLiteral("renamed"));
        const QString locked = file(QStringLiteral("Locked"));
        if (target == QLatin1String("folder")) {
            // A folder called "Locked.mod" occupies the file name, so a plain permission check on
            // a file would not be enough to notice this case.
            QVERIFY(QDir().mkdir(locked));
        } else {
            storeRecord(QStringLiteral("Locked"), QStringLiteral("locked"));
            QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner));
        }
        const QByteArray lockedBytes = stored(QStringLiteral("Locked"));
        m_prompts.answerInput(QStringLiteral("Locked"));

        m_window->RenameClick();

        // The input box and the error box, no question.
        QCOMPARE(m_prompts.shown().size(), 2);
        QCOMPARE(m_prompts.texts(QStringLiteral("error")),
                 QStringList{locked + QStringLiteral(" に書き込めません")});
        // The refusal leaves the record under its old name with its unsaved text, so nothing has
        // to be undone.
        QCOMPARE(m_record->AppName(), QStringLiteral("Old"));
        QCOMPARE(m_window->panelText(6), QStringLiteral("Old"));
        QCOMPARE(entry(), QStringLiteral("renamed"));
        QCOMPARE(stored(QStringLiteral("Old")), oldBytes);
        QCOMPARE(stored(QStringLiteral("Locked")), lockedBytes);
        QCOMPARE(QFileInfo(locked).isDir(), target == QLatin1String("folder"));

        // Plays the program's end: FormDestroy makes the last save, then the window goes. Since
        // the name is still "Old", the text typed before the refusal reaches that file, together
        // with its information.
        m_window->FormDestroy();
        m_window.reset();
        const QByteArray atEnd = stored(QStringLiteral("Old"));
        QVERIFY2(atEnd.contains("text0-0=renamed\r\n") && atEnd.contains("creator=old info\r\n"), atEnd);
        // One call serves both rows. A folder needs the execute bit as well, as it cannot be
        // entered without it on Unix.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_prompts.clear();
    }

    // A record Rename made under a dot name is listed and opens again.
    void renameToADotNameCanBeOpenedAgain()
    {
        m_record->SetDebugText(0, 0, QStringLiteral("helper diary"));
        m_prompts.answerInput(QStringLiteral(".NET Helper"));
        m_window->RenameClick();
        // The record had never been saved under its first name, so the new file is the only one
        // and no question about deleting was scripted.
        QCOMPARE(files(), QStringList{QStringLiteral(".NET Helper.mod")});

        // Moves on to a fresh record, so that opening the dot name really reads its file. The
        // fresh one is untouched and leaves no file, which is why the chooser lists a single name.
        m_window->NewClick();
        m_choice = QStringLiteral(".NET Helper.mod");
        m_chooserResult = 1;
        m_window->OpenClick();
        QCOMPARE(m_fileForm->fileNames(), QStringList{QStringLiteral(".NET Helper.mod")});
        QCOMPARE(m_record->AppName(), QStringLiteral(".NET Helper"));
        QCOMPARE(entry(), QStringLiteral("helper diary"));
    }

    // A record begun anew and never saved has no file: naming it asks
    // nothing about deleting one and reports no failure to.
    void renameWithAMissingOldFileCompletes()
    {
        m_window->NewClick();
        // Taken from the record instead of assumed, since New picks whichever name is free.
        const QString fresh = m_record->AppName();
        m_prompts.answerInput(QStringLiteral("Fresh"));
        m_window->RenameClick();
        QCOMPARE(m_prompts.lastInputInitial, fresh);
        QCOMPARE(m_prompts.texts(QStringLiteral("confirmYesNo")), QStringList());
        QCOMPARE(m_prompts.texts(QStringLiteral("notice")), QStringList());
        QCOMPARE(m_prompts.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(m_record->AppName(), QStringLiteral("Fresh"));
        QCOMPARE(files(), QStringList{QStringLiteral("Fresh.mod")});
    }

    void renameRefusesNamesThatCannotBeAFileHere_data()
    {
        QTest::addColumn<QString>("typed");
        // These names would point outside the record folder, be read as a path on Windows, or hold
        // a character that a Windows file name cannot contain.
        QTest::newRow("folder") << QStringLiteral("../Elsewhere");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("control character") << QStringLiteral("a\tb");
    }
    void renameRefusesNamesThatCannotBeAFileHere()
    {
        QFETCH(QString, typed);
        m_prompts.answerInput(typed);
        m_window->RenameClick();
        const QStringList errors = m_prompts.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // Compared with what checkName itself reports, so the wording is kept in one place and the
        // window has to pass it on unchanged.
        QCOMPARE(errors.first(), Record::checkName(typed).error);
        QCOMPARE(m_record->AppName(), base);
        QCOMPARE(m_window->panelText(6), base);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void renameCancelledChangesNothing()
    {
        // No value means the input box was cancelled, unlike an empty string, which is taken as a
        // name.
        m_prompts.answerInput(std::nullopt);
        m_window->RenameClick();
        QCOMPARE(m_record->AppName(), base);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void newSavesFirstAndNeverOverwrites()
    {
        m_record->SetDebugText(0, 0, QStringLiteral("first diary"));
        m_window->NewClick();
        // The first record is in its file before the new one takes over the window, and the new
        // one gets the next free name instead of the same one again.
        QVERIFY(stored(base).contains("text0-0=first diary"));
        QCOMPARE(m_record->AppName(), base + QStringLiteral("2"));
        QCOMPARE(m_window->panelText(6), base + QStringLiteral("2"));
        // The new record starts from the default text, with the selectors back on its first
        // version and first entry.
        QCOMPARE(entry(), Record::defaultEntryText());
        QCOMPARE(m_window->Ver->currentText(), QStringLiteral("1.0.0.0"));
        QCOMPARE(m_window->Debug->currentText(), QStringLiteral("No 1"));

        m_record->SetDebugText(0, 0, QStringLiteral("second diary"));
        m_window->NewClick();
        QVERIFY(stored(base).contains("text0-0=first diary"));
        QVERIFY(stored(base + QStringLiteral("2")).contains("text0-0=second diary"));
        QCOMPARE(m_record->AppName(), base + QStringLiteral("3"));
    }

    // A fresh record nobody touched leaves no file behind, whether the
    // program ends, New or Open follows; one typed character makes it kept.
    void untouchedFreshRecordWritesNoFile_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("typed");
        // Three ways of leaving the record, each with and without typing, give six rows.
        for (const char *then : {"end", "new", "open"})
            for (bool typed : {false, true})
                QTest::addRow("%s, %s", then, typed ? "typed" : "untouched")
                    << QString::fromLatin1(then) << typed;
    }
    void untouchedFreshRecordWritesNoFile()
    {
        QFETCH(QString, then);
        QFETCH(bool, typed);
        storeRecord(QStringLiteral("Other"), QStringLiteral("other"));
        // Typing a single "x" at the end is the smallest change that makes the record worth
        // keeping.
        const QString typedText = Record::defaultEntryText() + QStringLiteral("x");
        if (typed) {
            m_window->Document->moveCursor(QTextCursor::End);
            QTest::keyClicks(m_window->Document, QStringLiteral("x"));
            QCOMPARE(entry(), typedText);
        }

        if (then == QLatin1String("end")) {
            m_window->FormDestroy();
            m_window.reset();
        } else if (then == QLatin1String("new")) {
            m_window->NewClick();
        } else {
            m_choice = QStringLiteral("Other.mod");
            m_chooserResult = 1;
            m_window->OpenClick();
            QCOMPARE(entry(), QStringLiteral("other"));
        }

        QStringList expected{QStringLiteral("Other.mod")};
        if (typed)
            expected.append(base + QStringLiteral(".mod"));
        // "Other.mod" is always there as it was stored above. The fresh record's file joins it
        // only in the typed rows.
        QCOMPARE(files(), expected);
        if (typed)
            QVERIFY(stored(base).contains(Cp932::encode(QStringLiteral("text0-0=") + typedText)));
        // Whether the file is written or skipped, the user is told nothing and asked nothing.
        QCOMPARE(m_prompts.shown().size(), 0);
    }

    // Save writes even the untouched fresh record: the user asked for it.
    void saveWritesTheUntouchedFreshRecord()
    {
        m_window->SaveClick();
        QCOMPARE(files(), QStringList{base + QStringLiteral(".mod")});
        QVERIFY(
            stored(base).contains(Cp932::encode(QStringLiteral("text0-0=") + Record::defaultEntryText())));
    }

    // ---- saves that fail.

    // A save that fails although the name's file can be written (the disk
    // is full) leaves the new name; the old file, though the user let it
    // go, stays.
    void renameWhoseSaveFailsKeepsTheNewName()
    {
#ifndef Q_OS_LINUX
        QSKIP("needs a file size limit");
#endif
        storeRecord(QStringLiteral("Old"), QStringLiteral("old"));
        QVERIFY(m_record->LoadRecord(QStringLiteral("Old")));
        // The text has to be longer than what withFullDisk lets through, or the save would succeed
        // and the test would prove nothing.
        m_record->SetDebugText(0, 0, QStringLiteral("renamed, longer than the few bytes a full disk takes"));
        const QByteArray oldFile = stored(QStringLiteral("Old"));
        m_prompts.answerInput(QStringLiteral("New"));
        // A standing Yes for this kind of box: permission to delete is given, so if "Old.mod"
        // survives, it is because the save failed.
        m_prompts.answerAlways(QStringLiteral("confirmYesNo"), Answer::Yes);

        TestSupport::withFullDisk([this] {
            m_window->RenameClick();
            return true;
        });

        QCOMPARE(m_prompts.texts(QStringLiteral("error")),
                 QStringList{file(QStringLiteral("New")) + QStringLiteral(" に書き込めません")});
        // The failure is the last thing said, after the question about the old file, so no message
        // about a deletion follows it.
        QCOMPARE(m_prompts.shown().constLast().kind, QStringLiteral("error"));
        QCOMPARE(m_record->AppName(), QStringLiteral("New"));
        QCOMPARE(m_window->panelText(6), QStringLiteral("New"));
        QCOMPARE(stored(QStringLiteral("Old")), oldFile);
        // No half-written "New.mod" may remain, as it would be listed in the chooser like a
        // finished record.
        QVERIFY(!QFile::exists(file(QStringLiteral("New"))));
        // Once the disk takes it, the record goes under the new name.
        m_window->SaveClick();
        QVERIFY(stored(QStringLiteral("New")).contains("text0-0=renamed"));
    }

    // The rest of this part: the record file to be written is read-only.

    void newWhoseSaveFailsKeepsTheRecord()
    {
        TestSupport::writeFile(file(base), "");
        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner));
        m_record->SetDebugText(0, 0, QStringLiteral("kept"));
        // Two versions, with the second one shown: had New begun to reset the view before its save
        // failed, the selector would no longer stand at index 1.
        m_record->AddVersion(2, 0, 0, 0);
        m_window->RefreshView(TMainBody::ViewMode::last, TMainBody::ViewMode::first);
        const QString before = TestSupport::summary(m_record->Versions());

        m_window->NewClick();

        QCOMPARE(m_prompts.texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(m_prompts.shown().size(), 1);
        QCOMPARE(TestSupport::summary(m_record->Versions()), before);
        QCOMPARE(m_record->AppName(), base);
        QCOMPARE(m_window->panelText(6), base);
        QCOMPARE(m_window->Ver->count(), 2);
        QCOMPARE(m_window->Ver->currentIndex(), 1);
        // Still the empty file written above: the failed save left no part of the record in it.
        QCOMPARE(stored(base), QByteArray());
        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner | QFile::WriteOwner));
    }

    // A record file the load refuses: an error box, and the window goes on
    // showing the record that was open, which was saved first.
    void openWhoseLoadIsRefusedChangesNothing()
    {
        // Two thousand million versions, announced by a file that holds none of them. The load has
        // to refuse the count before it replaces the open record.
        TestSupport::writeFile(file(QStringLiteral("Huge")), "[version]\r\ncount=2000000000\r\n");
        m_record->SetDebugText(0, 0, QStringLiteral("typed"));
        m_record->AddVersion(2, 0, 0, 0);
        m_record->SetDebugText(1, 0, QStringLiteral("second"));
        m_window->RefreshView(TMainBody::ViewMode::last, TMainBody::ViewMode::first);
        const QString before = TestSupport::summary(m_record->Versions());
        m_choice = QStringLiteral("Huge.mod");
        m_chooserResult = 1;

        m_window->OpenClick();

        // The save before the load succeeded, so the refusal costs no typing even if the program
        // ended now.
        QVERIFY(stored(base).contains("text0-0=typed"));
        QCOMPARE(m_prompts.texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(m_prompts.shown().size(), 1);
        QCOMPARE(m_record->AppName(), base);
        QCOMPARE(m_window->panelText(6), base);
        // The record in memory is the same as before the refused load, and the checks below make
        // sure that the window still shows its second version.
        QCOMPARE(TestSupport::summary(m_record->Versions()), before);
        QCOMPARE(m_window->Ver->count(), 2);
        QCOMPARE(m_window->Ver->currentIndex(), 1);
        QCOMPARE(m_window->Document->text(), QStringLiteral("second"));
        QCOMPARE(m_window->panelText(1), m_record->dateText().format(m_record->Versions()[1].Date));
    }

    // The record stored by an earlier run under the initial name survives
    // the next start: the fresh record stands under a free name.
    void startKeepsTheRecordOfAnEarlierRun()
    {
        // A change is needed here, as an untouched fresh record would leave no file at the end.
        m_record->SetDebugText(0, 0, QStringLiteral("first run"));
        m_window->FormDestroy();
        m_window.reset();
        QVERIFY(stored(base).contains("text0-0=first run"));
        // Replaces the text just saved with a marker of its own, so that a later overwrite by the
        // second run is easy to tell.
        storeRecord(base, QStringLiteral("earlier run"));
        // The record object is used again, so its name is set back to the one a newly started
        // program begins with. The window then finds that name taken and moves to the next.
        m_record->setAppName(Record::initialAppName());
        m_window = std::make_unique<TMainBody>(*m_record, m_prompts);
        m_window->FormCreate(0, 32, QRect(0, 0, 1024, 768));
        QCOMPARE(m_record->AppName(), base + QStringLiteral("2"));
        QCOMPARE(m_window->panelText(6), base + QStringLiteral("2"));
        m_record->SetDebugText(0, 0, QStringLiteral("second run"));
        m_window->FormDestroy();
        m_window.reset();
        QVERIFY(stored(base).contains("text0-0=earlier run"));
        QVERIFY(stored(base + QStringLiteral("2")).contains("text0-0=second run"));
    }

    void exitAsksTheProgramToEnd()
    {
        // The window only emits the signal and does not end the application itself, which is what
        // allows the command to be triggered inside a test.
        QSignalSpy exit(m_window.get(), &TMainBody::exitRequested);
        m_window->menu->exit->trigger();
        QCOMPARE(exit.count(), 1);
    }

    void startupRegistration_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("registeredBefore");
        QTest::addColumn<bool>("failAdd");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("registeredAfter");
        const QString addQuestion = QStringLiteral("このアプリケーションをスタートアップに登録します。\r\n自"
                                                   "動起動エントリ X を使用します。\r\nよろしいですか？");
        const QString removeQuestion =
            QStringLiteral("このアプリケーションをスタートアップから削除します。\r\nよろしいですか？");
        const QString added = QStringLiteral("登録しました。\r\nアンインストール時には必ず「スタートアップ」→"
                                             "「上記の設定を解除」で設定を削除してください。");
        QTest::newRow("register") << true << false << false << Answer::Yes << addQuestion
                                  << QStringList{added} << QStringList() << true;
        QTest::newRow("register cancelled") << true << false << false << Answer::Cancel << addQuestion
                                            << QStringList() << QStringList() << false;
        // The error text is the one FakeStartup::add returns. No notice of success may appear
        // beside it, and the entry stays unregistered.
        QTest::newRow("register fails")
            << true << false << true << Answer::Yes << addQuestion << QStringList()
            << QStringList{QStringLiteral("X に書き込めません")} << false;
        QTest::newRow("remove") << false << true << false << Answer::Yes << removeQuestion
                                << QStringList{QStringLiteral("削除しました。\r\n")} << QStringList()
                                << false;
        // Nothing was registered, so remove() returns false. That is told as a notice and not as
        // an error, since the result is what the user wanted.
        QTest::newRow("remove when not registered")
            << false << false << false << Answer::Yes << removeQuestion
            << QStringList{QStringLiteral("削除に失敗しました。\r\n登録されていないかもしれません。")}
            << QStringList() << false;
        QTest::newRow("remove cancelled") << false << true << false << Answer::Cancel << removeQuestion
                                          << QStringList() << QStringList() << true;
    }
    void startupRegistration()
    {
        QFETCH(bool, add);
        QFETCH(bool, registeredBefore);
        QFETCH(bool, failAdd);
        QFETCH(Answer, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, notices);
        QFETCH(QStringList, errors);
        QFETCH(bool, registeredAfter);
        // The fake is prepared after init has handed its address to the window, so the window sees
        // these values when the action runs.
        m_startup.registered = registeredBefore;
        m_startup.failAdd = failAdd;
        m_prompts.answer(answer);
        (add ? m_window->menu->registerStartup : m_window->menu->unregisterStartup)->trigger();
        QCOMPARE(m_prompts.texts(QStringLiteral("warningYesCancel")), QStringList{question});
        QCOMPARE(m_prompts.texts(QStringLiteral("notice")), notices);
        QCOMPARE(m_prompts.texts(QStringLiteral("error")), errors);
        QCOMPARE(m_startup.registered, registeredAfter);
    }

    void helpOpensTheMakersAddresses()
    {
        m_window->menu->makerPage->trigger();
        m_window->menu->mailMaker->trigger();
        // The list has to match in order and length, so each entry opens exactly one address.
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QString::fromLatin1(MakerContact::kPage)),
                                        QUrl(QString::fromLatin1(MakerContact::kMail))}));
        QCOMPARE(m_opened.at(1).scheme(), QStringLiteral("mailto"));
    }

    void dialogsOfTheMenu()
    {
        QList<QDialog *> shown;
        // Replaces the fixture's runner. Answering 2, Cancel, keeps the dialogs from having any
        // effect, and only which one each entry asked for is noted.
        m_window->setDialogRunner([&shown](QDialog &dialog) {
            shown << &dialog;
            return 2;
        });
        m_window->menu->information->trigger();
        m_window->menu->outputSettings->trigger();
        m_window->menu->about->trigger();
        QCOMPARE(shown, (QList<QDialog *>{m_input.get(), m_outSet.get(), m_about.get()}));
    }

    // ---- the history: earlier states of the open record.

    // A slip saved over an entry: the state before it comes back as a
    // record of its own, and the open record, saved first, stays as it is.
    void historyBringsBackTheStateBeforeASlip()
    {
        const QString name = QStringLiteral("Tool");
        m_record->setAppName(name);
        m_record->SetDebugText(0, 0, QStringLiteral("起動時に落ちる\r\n再現手順：メニュー→表示"));
        m_window->SaveClick();
        const QByteArray beforeTheSlip = stored(name);
        // The slip: the entry is emptied and saved, so its text survives only in the history.
        m_record->SetDebugText(0, 0, QString());
        m_window->SaveClick();
        // A second entry that is not saved yet. It must be neither lost nor carried into the state
        // brought back.
        m_record->AddDebug(0);
        m_record->SetDebugText(0, 1, QStringLiteral("unsaved typing"));

        m_window->menu->history->trigger();

        QCOMPARE(m_historyRows.size(), 1);
        // The time differs on each run, so the comparison starts after the first column. The old
        // text is the one item missing now, while the emptied entry and the new one are the two
        // found only in the current record.
        QCOMPARE(m_historyRows.first().section(QStringLiteral(" | "), 1),
                 QStringLiteral("1 | 1 | %1 バイト | 現在にない内容 1 件、現在だけの内容 2 件")
                     .arg(beforeTheSlip.size()));
        const QString copy = broughtBackName(name, m_historyRows.first());
        QCOMPARE(m_record->AppName(), copy);
        QCOMPARE(m_window->panelText(6), copy);
        QCOMPARE(entry(), QStringLiteral("起動時に落ちる\r\n再現手順：メニュー→表示"));
        // Byte for byte the file as it was before the slip, not a record written afresh from its
        // contents.
        QCOMPARE(stored(copy), beforeTheSlip);
        QVERIFY(stored(name).contains("text0-1=unsaved typing"));
        // The line end belongs to the search text: without it, any entry 0-0 would match, empty or
        // not.
        QVERIFY(stored(name).contains("text0-0=\r\n"));
        // The chooser lists both records and nothing of the history.
        QCOMPARE(m_fileForm->fileNames(),
                 (QStringList{copy + QStringLiteral(".mod"), name + QStringLiteral(".mod")}));
        QCOMPARE(files(), (QStringList{copy + QStringLiteral(".mod"), name + QStringLiteral(".mod")}));
    }

    void historyChoices_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("opened"); // the entry then open; empty: the record stayed
        // "three" is the current text, so the history holds "two" at row 0 and "one" at row 1.
        QTest::newRow("the newest") << 0 << 1 << "two";
        QTest::newRow("an older one") << 1 << 1 << "one";
        QTest::newRow("cancelled") << 0 << 2 << "";
        QTest::newRow("no row selected") << -1 << 1 << "";
    }
    void historyChoices()
    {
        QFETCH(int, row);
        QFETCH(int, result);
        QFETCH(QString, opened);
        const QString name = QStringLiteral("Tool");
        saveInTurn(name, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        m_historyRow = row;
        m_historyResult = result;

        m_window->menu->history->trigger();

        QCOMPARE(m_historyRows.size(), 2);
        for (const QString &r : std::as_const(m_historyRows)) {
            QCOMPARE(r.section(QStringLiteral(" | "), 1, 2), QStringLiteral("1 | 1"));
            // Column 3, the size, is skipped. Against "three", each older state has one text that
            // is gone and lacks one that is there now.
            QCOMPARE(r.section(QStringLiteral(" | "), 4),
                     QStringLiteral("現在にない内容 1 件、現在だけの内容 1 件"));
        }
        // Newest first.
        QVERIFY(m_historyRows.at(0) >= m_historyRows.at(1));
        if (opened.isEmpty()) {
            QCOMPARE(m_record->AppName(), name);
            QCOMPARE(entry(), QStringLiteral("three"));
            QCOMPARE(files(), QStringList{name + QStringLiteral(".mod")});
        } else {
            QCOMPARE(m_record->AppName(), broughtBackName(name, m_historyRows.at(row)));
            QCOMPARE(entry(), opened);
        }
    }

    // The same state brought back twice is one record; once that record has
    // changed, the next one gets a name of its own.
    void historyNeverWritesOverARecord()
    {
        const QString name = QStringLiteral("Tool");
        saveInTurn(name, {QStringLiteral("one"), QStringLiteral("two")});
        m_window->menu->history->trigger();
        const QString copy = broughtBackName(name, m_historyRows.first());
        QCOMPARE(m_record->AppName(), copy);

        // Goes back to the original record, because the history is that of whichever record is
        // open.
        m_choice = name + QStringLiteral(".mod");
        m_chooserResult = 1;
        m_window->OpenClick();
        m_window->menu->history->trigger();
        QCOMPARE(m_record->AppName(), copy);
        // Still two files: the copy on disk already held this very state, so it was opened again
        // instead of being written a second time.
        QCOMPARE(files(), (QStringList{copy + QStringLiteral(".mod"), name + QStringLiteral(".mod")}));

        m_window->OpenClick();
        // Done after returning to "Tool". While the copy is the open record, opening another would
        // save it first and get in the way of this change.
        TestSupport::writeFile(file(copy), "[debug]\r\ntext0-0=changed by hand\r\n");
        m_window->menu->history->trigger();
        // The number goes inside the bracket: "Tool (20261216-090500)" loses its last character
        // and becomes "Tool (20261216-090500-2)".
        const QString second = copy.chopped(1) + QStringLiteral("-2)");
        QCOMPARE(m_record->AppName(), second);
        QCOMPARE(entry(), QStringLiteral("one"));
        QCOMPARE(stored(copy), QByteArray("[debug]\r\ntext0-0=changed by hand\r\n"));
    }

    // When the folder takes no new file, the error box says so and the open
    // record stays open, unsaved changes and all.
    void historyThatCannotBeBroughtBackSaysWhy()
    {
        const QString name = QStringLiteral("Tool");
        saveInTurn(name, {QStringLiteral("one"), QStringLiteral("two")});
        m_record->SetDebugText(0, 0, QStringLiteral("unsaved"));
        // Permissions do not bind every user or system, for instance root on Unix. The folder is
        // unlocked before skipping so that it can still be removed.
        if (!TestSupport::lockFolder(m_dir->path())) {
            TestSupport::unlockFolder(m_dir->path());
            QSKIP("no way to make a folder refuse new files here");
        }
        m_window->menu->history->trigger();
        // Unlocked before the first check, since a failing check returns at once and would leave
        // the folder locked.
        TestSupport::unlockFolder(m_dir->path());

        const QStringList errors = m_prompts.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        // The box names the copy that could not be made, not the open record.
        QCOMPARE(errors.first(),
                 file(broughtBackName(name, m_historyRows.first())) + QStringLiteral(" に書き込めません"));
        QCOMPARE(m_record->AppName(), name);
        QCOMPARE(entry(), QStringLiteral("unsaved"));
        QCOMPARE(files(), QStringList{name + QStringLiteral(".mod")});
        m_prompts.clear();
    }

    // ---- the save no command asks for.

    // Two seconds after the first change not yet saved, not before; later
    // changes do not put it off, so steady typing still reaches the file.
    void autoSaveComesTwoSecondsAfterTheFirstChange()
    {
        QTimer *timer = m_window->autoSaveTimer();
        // Nothing has been changed yet, so no save may be waiting.
        QVERIFY(!timer->isActive());
        type(QStringLiteral("a"));
        QVERIFY(timer->isActive());
        // A coarse timer may run up to a twentieth late.
        QVERIFY2(timer->remainingTime() > 1500 && timer->remainingTime() <= 2100,
                 qPrintable(QString::number(timer->remainingTime())));
        // About half of the delay passes before the next key. Had that key restarted the timer,
        // close to 2000 ms would be left; as it did not, at most about 1000 remain, checked with
        // some margin.
        QTest::qWait(1000);
        type(QStringLiteral("b"));
        QVERIFY2(timer->remainingTime() <= 1100, qPrintable(QString::number(timer->remainingTime())));
        QVERIFY(!QFile::exists(file(base)));

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file(base)), 5000);

        // Both keys are in the file although the second came a second later: the save takes the
        // text as it stands when the timer fires.
        QVERIFY(stored(base).contains(Cp932::encode(Record::defaultEntryText() + QStringLiteral("ab\r\n"))));
        QCOMPARE(m_prompts.shown().size(), 0);
    }

    // Text, entries, versions, dates: each change reaches the file by
    // itself, written as a save writes it.
    void autoSaveAfterEveryKindOfChange_data()
    {
        QTest::addColumn<QString>("change");
        for (const char *change : {"typing", "entry added", "entry deleted", "version date"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void autoSaveAfterEveryKindOfChange()
    {
        QFETCH(QString, change);
        storeRecord(QStringLiteral("Tool"), QStringLiteral("stored"));
        QVERIFY(m_record->LoadRecord(QStringLiteral("Tool")));
        // A second entry, so that the row which deletes one still leaves the version with an
        // entry. Saving straight after leaves nothing waiting when the change under test is made.
        m_record->AddDebug(0);
        m_window->SaveClick();
        m_window->RefreshView(TMainBody::ViewMode::first, TMainBody::ViewMode::first);
        const QByteArray before = stored(QStringLiteral("Tool"));
        // Short delays keep the rows quick. The two seconds themselves are checked in the test
        // above.
        m_window->setAutoSaveDelays(100, 1000);
        QVERIFY(!m_window->autoSaveTimer()->isActive());

        if (change == QLatin1String("typing")) {
            type(QStringLiteral("!"));
        } else if (change == QLatin1String("entry added")) {
            m_window->AddDebClick();
        } else if (change == QLatin1String("entry deleted")) {
            // Deleting an entry asks first, so the answer has to be waiting before the click.
            m_prompts.answer(Answer::Yes);
            m_window->DelDebClick();
        } else {
            m_record->SetVersionDate(0, QDate(2001, 2, 3));
        }

        QVERIFY(m_window->autoSaveTimer()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(stored(QStringLiteral("Tool")) != before, 3000);
        // A second Record reads the file back, so the comparison covers the whole contents and not
        // just the part that changed.
        Record reread(m_dir->path(), DateText(QLocale::c()), [] { return QDate(2026, 12, 16); });
        QVERIFY(reread.LoadRecord(QStringLiteral("Tool")));
        QCOMPARE(TestSupport::summary(reread.Versions()), TestSupport::summary(m_record->Versions()));
        QVERIFY(stored(QStringLiteral("Tool")).contains("creator=someone"));
        QCOMPARE(m_prompts.texts(QStringLiteral("error")), QStringList());
    }

    // Typing on without a pause of two seconds still reaches the file.
    void autoSaveWhileTypingWithoutAPause()
    {
        m_window->setAutoSaveDelays(400, 1000);
        bool savedWhileTyping = false;
        // The gaps of about 100 ms are shorter than the delay of 400, so a timer that each key
        // restarted would never fire in this loop. It ends at the first sight of the file, or
        // after 30 keys, about three seconds.
        for (int i = 0; i < 30 && !savedWhileTyping; ++i) {
            type(QStringLiteral("x"));
            QTest::qWait(100);
            savedWhileTyping = QFile::exists(file(base));
        }
        QVERIFY(savedWhileTyping);
    }

    // Shown, selected, typed and typed back: nobody changed the fresh
    // record, and it leaves no file.
    void autoSaveLeavesAnUntouchedFreshRecordUnwritten()
    {
        m_window->setAutoSaveDelays(50, 500);
        m_window->RefreshView(TMainBody::ViewMode::first, TMainBody::ViewMode::first);
        m_window->DebugSelect();
        QVERIFY(!m_window->autoSaveTimer()->isActive());
        // The change and its undoing both happen before the save comes, so by then the text equals
        // the default again and the record counts as untouched.
        type(QStringLiteral("x"));
        QTest::keyClick(m_window->Document, Qt::Key_Backspace);
        QCOMPARE(entry(), Record::defaultEntryText());
        QTRY_VERIFY(!m_window->autoSaveTimer()->isActive() && !m_window->autoSaver()->isBusy());
        // A little longer than the delay, in case a save were started again after the first one
        // settled.
        QTest::qWait(100);
        QCOMPARE(files(), QStringList());
        QCOMPARE(m_prompts.shown().size(), 0);
    }

    // A failing save by itself says so once, and tries again at the next
    // change; after a save that succeeded, a new failure is said again.
    void autoSaveFailureIsSaidOnce()
    {
        const QString failed = file(base) + QStringLiteral(" に書き込めません") +
                               QStringLiteral("\r\n次に記録を変更したとき、もう一度保存します。");
        // The save is written off the main thread: settled once it has told.
        const auto settle = [this] {
            // A timeout here marks the test as failed but returns only from the lambda, so the
            // lines after the call still run.
            QTRY_VERIFY(!m_window->autoSaveTimer()->isActive() && !m_window->autoSaver()->isBusy());
        };
        m_window->setAutoSaveDelays(50, 500);
        TestSupport::writeFile(file(base), "");
        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner));

        type(QStringLiteral("a"));
        settle();
        QCOMPARE(m_prompts.texts(QStringLiteral("error")), QStringList{failed});
        // Two more failures in a row, each from a new attempt, and the count of boxes stays at
        // one.
        type(QStringLiteral("b"));
        settle();
        type(QStringLiteral("c"));
        settle();
        QCOMPARE(m_prompts.texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(stored(base), QByteArray());

        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner | QFile::WriteOwner));
        type(QStringLiteral("d"));
        settle();
        // The letters typed during the failures are all there: each attempt writes the whole
        // record, so one success catches up on everything. It also makes the next failure worth
        // telling again.
        QVERIFY(stored(base).contains("abcd"));
        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner));
        type(QStringLiteral("e"));
        settle();
        QCOMPARE(m_prompts.texts(QStringLiteral("error")), (QStringList{failed, failed}));
        QVERIFY(!stored(base).contains("abcde"));

        // The end keeps its own box and rescue copy.
        m_window->FormDestroy();
        m_window.reset();
        const QStringList errors = m_prompts.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 3);
        QVERIFY2(errors.last().contains(QStringLiteral("に退避しました")), qPrintable(errors.last()));
        QVERIFY(QFile::setPermissions(file(base), QFile::ReadOwner | QFile::WriteOwner));
        m_prompts.clear();
    }

    // The save by itself hands its snapshot to a thread of its own and
    // returns; what is typed after it, saved at the end, is what the file
    // holds at last.
    void autoSaveWritesOffTheMainThreadAndTheEndLandsLast()
    {
        type(QStringLiteral("first"));
        // Called directly instead of waiting for the timer, so the next line can look at the
        // writer right after the hand-over.
        m_window->autoSave();
        QVERIFY(m_window->autoSaver()->isBusy());
        type(QStringLiteral(" last"));
        // The end has to wait for the earlier snapshot or write after it. If that snapshot landed
        // last, the file would hold "first" without " last".
        m_window->FormDestroy();
        m_window.reset();
        QVERIFY(stored(base).contains("first last"));
        QCOMPARE(m_prompts.shown().size(), 0);
    }

    // A change made elsewhere meets the save by itself: the other version is
    // kept beside the file, and that is said once.
    void autoSaveKeepsAChangeMadeElsewhere()
    {
        m_window->setAutoSaveDelays(50, 500);
        type(QStringLiteral("mine"));
        // The program has to have written the file once before the test changes it, as the foreign
        // change is recognised against that earlier save.
        QTRY_VERIFY(stored(base).contains("mine"));
        const QByteArray other = "[debug]\r\ntext0-0=typed in an editor\r\n";
        TestSupport::writeFile(file(base), other);

        type(QStringLiteral("!"));
        QTRY_COMPARE(m_prompts.texts(QStringLiteral("notice")).size(), 1);

        // The pattern leaves out the record's own file and matches the copy whatever stands in its
        // brackets.
        const QStringList copies =
            QDir(m_dir->path()).entryList({base + QStringLiteral(" (*).mod")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(TestSupport::readFile(m_dir->filePath(copies.first())), other);
        QCOMPARE(
            m_prompts.texts(QStringLiteral("notice")).first(),
            QStringLiteral("%1 はこのプログラムの外で変更されていました。\r\nその内容は %2 に残しました。")
                .arg(file(base), m_dir->filePath(copies.first())));
        // The program's own text stays under the record's name, and the foreign version is the one
        // that moves aside.
        QVERIFY(stored(base).contains("mine!"));

        // One more save after the meeting: the file now holds what the program itself wrote, so
        // there is no second notice and no second copy.
        type(QStringLiteral("?"));
        QTRY_VERIFY(stored(base).contains("mine!?"));
        QCOMPARE(m_prompts.texts(QStringLiteral("notice")).size(), 1);
        QCOMPARE(QDir(m_dir->path()).entryList({base + QStringLiteral(" (*).mod")}, QDir::Files), copies);
    }
};

QB_TEST_MAIN(TestAppCommands)

#include "tst_appcommands.moc"
