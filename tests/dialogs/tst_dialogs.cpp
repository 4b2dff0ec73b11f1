/*
 * Qt Test cases for the program's four small dialogs (file chooser, version numbers, calendar,
 * about box), its icon resources and two services of DialogWindows. Tests that need a running
 * modal dialog hand execWith a lambda that plays the user; it runs inside the dialog's own event
 * loop, and what it saw is carried out in captured locals and compared after the dialog has
 * closed. Each test or data row gets a fresh temporary directory, which must be filled before a
 * chooser is built or shown, because that is when the list is read.
 */
#include "About.h"
#include "CalDialog.h"
#include "DialogWindows.h"
#include "FileDialog.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "UiSetup.h"
#include "VerDialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using Action = std::function<void(QDialog &)>;

// Runs the dialog modally as the program does; action plays the user once
// the dialog is up. A dialog that stays open is ended with an impossible
// result, so a broken close fails the test instead of hanging it.
int execWith(QDialog &dialog, const Action &action)
{
    // The timer is queued before exec() blocks and fires once the dialog's event loop runs, so the
    // action finds the dialog shown. The dialog is the context object: if it goes away first, the
    // call is dropped.
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        action(dialog);
        // An action that closed the dialog starts no second timer, so a later showing of the same
        // dialog is not cut short by this one.
        if (dialog.isVisible())
            QTimer::singleShot(2000, &dialog, [&dialog] {
                // Checked again because the dialog may have closed by itself in the two seconds.
                // 99 matches neither 1 nor 2, the results the tests expect.
                if (dialog.isVisible())
                    dialog.done(99);
            });
    });
    return dialog.exec();
}

// A key as the user presses it: to the focused control, which passes on what
// it does not take.
void press(QDialog &dialog, Qt::Key key)
{
    // With no focused control the dialog itself gets the key. Going through the focused control
    // matters: Return and Escape reach the dialog only if that control leaves them unaccepted.
    QWidget *target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, key);
}

// Texts in row order, so comparing the result checks the sorting as well as the contents.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The about box names its button OKButton, the other dialogs OKBtn. Callers that must pin down
// which name belongs to which dialog, as frame() does, look it up themselves.
QPushButton *okButton(QDialog &dialog)
{
    if (auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("OKBtn")))
        return ok;
    return dialog.findChild<QPushButton *>(QStringLiteral("OKButton"));
}

// Turns the kind column of the data tables into a dialog. Any kind but "file", "ver" and "cal"
// gives the about box, so a misspelt kind does not fail here. The directory matters to the chooser
// alone.
std::unique_ptr<SmallDialog> makeDialog(const QString &kind, const QString &dir)
{
    if (kind == QLatin1String("file"))
        return std::make_unique<TFileForm>(dir);
    if (kind == QLatin1String("ver"))
        return std::make_unique<TVerForm>();
    if (kind == QLatin1String("cal"))
        return std::make_unique<TCalForm>();
    return std::make_unique<TAboutBox>();
}

} // namespace

// Qt Test runs the private slots as tests. A slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row and reads its columns with QFETCH; column
// names and types must match on both sides.
class TestDialogs : public QObject
{
    Q_OBJECT

private:
    // Replaced by init() for each run. Destroying the old QTemporaryDir deletes its files, so
    // nothing one row creates can show up in the listing of the next.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Takes a name relative to the temporary directory. The content is the same for each file, so
    // the listing tests tell files apart by name alone.
    void touch(const QString &name) { TestSupport::writeFile(m_dir->filePath(name), "[version]\r\n"); }

private Q_SLOTS:
    // Called by Qt Test before each test and each data row, but after the _data slot has run. The
    // tables can therefore hold bare file names only, and paths are put together in the test
    // itself.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void frame_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        QTest::newRow("chooser") << "file"
                                 << "FileForm"
                                 << "アプリケーション選択" << QSize(313, 214);
        QTest::newRow("version name") << "ver"
                                      << "VerForm"
                                      << "バージョン名の設定" << QSize(249, 99);
        QTest::newRow("date") << "cal"
                              << "CalForm"
                              << "日付の選択" << QSize(313, 235);
        QTest::newRow("about") << "about"
                               << "AboutBox"
                               << "バージョン情報" << QSize(298, 213);
    }
    // Size, minimum and maximum must all equal the table's size, which is what makes the dialog
    // impossible to resize.
    void frame()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        const auto dialog = makeDialog(kind, m_dir->path());
        QCOMPARE(dialog->objectName(), name);
        QCOMPARE(dialog->windowTitle(), caption);
        QCOMPARE(dialog->size(), client);
        QCOMPARE(dialog->minimumSize(), client);
        QCOMPARE(dialog->maximumSize(), client);
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->font().pixelSize(), 12);
        // The font's family is the one asked for; QFontInfo on the next line tells which one Qt
        // really found. The second check fails where IPAPGothic is not available to the test, even
        // if the dialog asks correctly.
        QCOMPARE(dialog->font().family(), QString::fromUtf16(UiSetup::kProportionalFont));
        QCOMPARE(QFontInfo(dialog->font()).family(), QStringLiteral("IPAPGothic"));
        // Looked up by the exact name for the kind, not through okButton(), which would accept
        // either name.
        auto *ok = dialog->findChild<QPushButton *>(kind == QLatin1String("about") ? "OKButton" : "OKBtn");
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // The default button is what Enter presses when the focused control does not take the key;
        // results() relies on this.
        QVERIFY(ok->isDefault());
        if (kind != QLatin1String("about")) {
            auto *cancel = dialog->findChild<QPushButton *>("CancelBtn");
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
            QCOMPARE(cancel->geometry().size(), QSize(75, 25));
        }
        QCOMPARE(ok->geometry().size(), QSize(75, 25));
    }

    void centredOnTheScreen_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"file", "ver", "cal", "about"})
            QTest::newRow(kind) << kind;
    }
    void centredOnTheScreen()
    {
        QFETCH(QString, kind);
        const auto dialog = makeDialog(kind, m_dir->path());
        // An explicit position before the showing: the dialog has to centre itself when shown, and
        // a position kept from earlier would be caught.
        dialog->move(0, 0);
        QPoint at;
        // The position is read while the dialog is up, then carried out through the captured
        // reference.
        execWith(*dialog, [&at](QDialog &d) {
            at = d.pos();
            d.close();
        });
        // The whole screen counts, not the area left free by panels. On a 1920 x 1080 screen the
        // chooser, 313 x 214, belongs at (803, 433), as 1607 / 2 is cut to 803.
        const QRect screen = dialog->screen()->geometry();
        QCOMPARE(at,
                 QPoint((screen.width() - dialog->width()) / 2, (screen.height() - dialog->height()) / 2));
    }

    // OK and Enter give 1; Cancel, Escape and the close box give 2.
    void results_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        for (const char *kind : {"file", "ver", "cal"}) {
            // Wrapped in QByteArray because two plain C strings cannot be joined with +. newRow
            // copies the name, so the temporary may die at the end of the statement.
            const QByteArray k(kind);
            QTest::newRow(k + " OK") << kind << "ok" << 1;
            QTest::newRow(k + " Enter") << kind << "enter" << 1;
            QTest::newRow(k + " Cancel") << kind << "cancel" << 2;
            QTest::newRow(k + " Escape") << kind << "escape" << 2;
            QTest::newRow(k + " close box") << kind << "close" << 2;
        }
        // The about box has no Cancel button, and its Escape key does not close it, so it gets
        // three rows here and aboutBoxIgnoresEscape() covers the rest.
        QTest::newRow("about OK") << "about"
                                  << "ok" << 1;
        QTest::newRow("about Enter") << "about"
                                     << "enter" << 1;
        QTest::newRow("about close box") << "about"
                                         << "close" << 2;
    }
    void results()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(int, result);
        // The chooser's OK opens a file: one is there to choose.
        touch(QStringLiteral("a.mod"));
        const auto dialog = makeDialog(kind, m_dir->path());
        // Any word not named in the chain means the close box. A plain QDialog that is closed
        // returns 0, so the 2 expected here has to come from the dialogs' own handling.
        const int got = execWith(*dialog, [how](QDialog &d) {
            if (how == QLatin1String("ok"))
                okButton(d)->click();
            else if (how == QLatin1String("cancel"))
                d.findChild<QPushButton *>("CancelBtn")->click();
            else if (how == QLatin1String("enter"))
                press(d, Qt::Key_Return);
            else if (how == QLatin1String("escape"))
                press(d, Qt::Key_Escape);
            else
                d.close();
        });
        QCOMPARE(got, result);
        QVERIFY(!dialog->isVisible());
    }

    void aboutBoxIgnoresEscape()
    {
        TAboutBox about;
        bool stillOpen = false;
        // The key is delivered before press() returns, so visibility can be read at once. OK then
        // ends the dialog, and the result 1 shows that it was this click and not Escape that
        // closed it.
        const int got = execWith(about, [&stillOpen](QDialog &d) {
            press(d, Qt::Key_Escape);
            stillOpen = d.isVisible();
            d.findChild<QPushButton *>("OKButton")->click();
        });
        QVERIFY(stillOpen);
        QCOMPARE(got, 1);
    }

    // Minimised while it waits for an answer, whatever the window manager
    // made of the hints: it comes straight back, the window it belongs to too.
    void aMinimisedDialogComesBack()
    {
        // Declared first and so destroyed last: it is there for the whole life of both windows.
        DialogWindows watcher;
        QWidget owner;
        owner.show();
        // Must be declared after its owner. Locals die in reverse order, so the dialog leaves its
        // parent first; the other way round the owner would delete a child that lives on the
        // stack.
        TVerForm dialog(&owner);
        // show() instead of exec(), since the test itself has to go on and minimise the windows.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        owner.setWindowState(Qt::WindowMinimized);
        dialog.setWindowState(Qt::WindowMinimized);
        // Window states change through events, so this waits while the event loop runs. The owner
        // is checked without waiting: it has to be back by the time the dialog is.
        QTRY_VERIFY(!dialog.isMinimized());
        QVERIFY(!owner.isMinimized());
        QVERIFY(dialog.isVisible());
    }

    // "全てのファイル(*.*)" lists a file without a dot too; the text typed
    // keeps its extension.
    void everyFileFilterListsEveryFile()
    {
        // One name without a dot, one that fits the first filter and one that fits only the
        // second.
        for (const QString &f : {QStringLiteral("README"), QStringLiteral("a.txt"), QStringLiteral("b.log")})
            touch(f);
        QFileDialog dialog;
        // The native dialog has no Qt child widgets. The look-ups of listView, fileTypeCombo and
        // fileNameEdit below work only with Qt's own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(
            {QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("全てのファイル(*.*)")});
        // Called once the filters are set, with the filter's label but without its pattern in
        // brackets.
        DialogWindows::matchEveryFile(dialog, QStringLiteral("全てのファイル"));
        dialog.setDirectory(m_dir->path());
        dialog.selectFile(QStringLiteral("report.txt"));
        dialog.show();
        auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
        auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(list && types);
        // The model holds a whole directory tree, so rows are counted under the view's root index.
        // Sorting makes the comparison independent of the view's own order.
        const auto listed = [list] {
            QStringList names;
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                names << list->model()->index(row, 0, list->rootIndex()).data().toString();
            names.sort();
            return names;
        };
        // The file model fills in the background, hence the waiting comparison. The first filter
        // is active at the start and lets only the .txt file through.
        QTRY_COMPARE(listed(), QStringList{QStringLiteral("a.txt")});
        types->setFocus();
        // One step down goes from the first filter to the second, as a user would do it, so the
        // combo box sends its usual signals.
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentText(), QStringLiteral("全てのファイル(*.*)"));
        // README comes first because QStringList::sort() is case-sensitive by default and puts
        // capitals before small letters.
        QTRY_COMPARE(listed(), (QStringList{QStringLiteral("README"), QStringLiteral("a.txt"),
                                            QStringLiteral("b.log")}));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(),
                 QStringLiteral("report.txt"));
    }

    void chooserListing_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("dirs");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no record files")
            << QStringList{"notes.txt", "Quillbar.ini"} << QStringList{} << QStringList{};
        QTest::newRow("case ignored in the order") << QStringList{"b.mod", "A.mod", "c.mod"} << QStringList{}
                                                   << QStringList{"A.mod", "b.mod", "c.mod"};
        // Copied from Windows; but beside the record of its name, the other
        // case would open that one and stays out.
        QTest::newRow("other case of the extension")
            << QStringList{"c.MOD", "d.Mod", "e.mod", "E.MoD", "f.MOD", "f.mod"} << QStringList{}
            << QStringList{"c.MOD", "d.Mod", "E.MoD", "e.mod", "f.mod"};
        // Rename makes names with a leading dot; only directories stay out.
        QTest::newRow("dot names listed, directory left out")
            << QStringList{"Tool.mod", ".NET Helper.mod", "x.mod.bak", "mod"} << QStringList{"Folder.mod"}
            << QStringList{".NET Helper.mod", "Tool.mod"};
        // ".mod" is the record of the empty application name.
        QTest::newRow("japanese, dots and the empty name")
            << QStringList{"新規アプリケーション.mod", "My.Tool.mod", ".mod", "editor.mod"} << QStringList{}
            << QStringList{".mod", "editor.mod", "My.Tool.mod", "新規アプリケーション.mod"};
    }
    // Builds the directory, then the chooser, whose constructor already reads the list. In the row
    // of mixed extensions f.MOD is dropped because f.mod exists, while E.MoD and e.mod both stay,
    // their base names being different. That row needs a file system that tells case apart.
    void chooserListing()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, dirs);
        QFETCH(QStringList, listed);
        for (const QString &f : files)
            touch(f);
        for (const QString &d : dirs)
            QVERIFY(QDir(m_dir->path()).mkdir(d));
        TFileForm chooser(m_dir->path());
        // The names the chooser reports and the rows the user sees must agree, order included.
        QCOMPARE(chooser.fileNames(), listed);
        QCOMPARE(items(chooser.FileList), listed);
        // The first file is chosen, so that Enter opens it.
        QCOMPARE(chooser.FileList->selectedItems().size(), listed.isEmpty() ? 0 : 1);
        // fileName() gives the full path of the selected file, and an empty string when nothing is
        // selected.
        QCOMPARE(chooser.fileName(), listed.isEmpty() ? QString() : m_dir->filePath(listed.first()));
        QCOMPARE(chooser.OKBtn->isEnabled(), !listed.isEmpty());
    }

    // With no file, or none selected, OK is off: neither it, Enter nor a
    // double-click in the list opens a record of no name.
    void chooserOpensNothingWithoutASelection_data()
    {
        QTest::addColumn<bool>("anyFile");
        QTest::addColumn<QString>("how");
        // Two rows for each way of confirming: an empty list, and a list whose selection has been
        // taken away.
        for (const char *how : {"ok", "enter", "double-click"}) {
            QTest::newRow(QByteArray("no file, ") + how) << false << how;
            QTest::newRow(QByteArray("selection cleared, ") + how) << true << how;
        }
    }
    void chooserOpensNothingWithoutASelection()
    {
        QFETCH(bool, anyFile);
        QFETCH(QString, how);
        if (anyFile)
            touch(QStringLiteral("a.mod"));
        TFileForm chooser(m_dir->path());
        // Starts as true, so the test fails if the action never gets to run.
        bool okEnabled = true;
        const int got = execWith(chooser, [&](QDialog &) {
            // Needed for the row with a file, since the chooser selects the first one at each
            // showing. On an empty list it changes nothing.
            chooser.FileList->clearSelection();
            okEnabled = chooser.OKBtn->isEnabled();
            // Enter goes to the dialog itself, whatever has the focus. The double-click lands 5
            // pixels inside the bottom left corner of the viewport, below the single row there can
            // be, so it hits no item.
            if (how == QLatin1String("ok"))
                chooser.OKBtn->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(&chooser, Qt::Key_Return);
            else
                QTest::mouseDClick(chooser.FileList->viewport(), Qt::LeftButton, {},
                                   chooser.FileList->viewport()->rect().bottomLeft() + QPoint(5, -5));
            // The dialog should still be open, and Cancel then gives 2. Had one of the three ways
            // opened something, its own result would come back instead.
            if (chooser.isVisible())
                chooser.CancelBtn->click();
        });
        QVERIFY(!okEnabled);
        QCOMPARE(got, 2);
        QCOMPARE(chooser.fileName(), QString());
    }

    // The list is read at each showing and otherwise stays as last read;
    // the first file is selected after each reading.
    void chooserRereadsAtEachShowing()
    {
        touch(QStringLiteral("one.mod"));
        TFileForm chooser(m_dir->path());
        QCOMPARE(chooser.fileNames(), QStringList{"one.mod"});
        touch(QStringLiteral("two.mod"));
        // A file added after construction stays unseen until the chooser is shown.
        QCOMPARE(chooser.fileNames(), QStringList{"one.mod"});

        QStringList shown;
        int selectedAtShow = -1;
        const int first = execWith(chooser, [&](QDialog &) {
            shown = items(chooser.FileList);
            // Moves the selection off the first row, so that the second showing can prove it is
            // not carried over.
            chooser.FileList->item(1)->setSelected(true);
            // A failing QCOMPARE returns from the lambda only. The dialog then stays open until
            // execWith ends it with 99, and the comparison of the result fails as well.
            QCOMPARE(chooser.fileName(), m_dir->path() + QStringLiteral("/two.mod"));
            chooser.CancelBtn->click();
        });
        QCOMPARE(first, 2);
        QCOMPARE(shown, (QStringList{"one.mod", "two.mod"}));

        touch(QStringLiteral("Three.mod"));
        const int second = execWith(chooser, [&](QDialog &) {
            shown = items(chooser.FileList);
            selectedAtShow = int(chooser.FileList->selectedItems().size());
            chooser.OKBtn->click();
        });
        QCOMPARE(second, 1);
        // "Three" sorts between "one" and "two" only if case is ignored; a case-sensitive order
        // would put it first.
        QCOMPARE(shown, (QStringList{"one.mod", "Three.mod", "two.mod"}));
        QCOMPARE(selectedAtShow, 1);
        // OK was pressed without touching the list, so the answer is the first file and not
        // two.mod from the showing before.
        QCOMPARE(chooser.fileName(), m_dir->path() + QStringLiteral("/one.mod"));
    }

    void chooserDoubleClickIsOk()
    {
        touch(QStringLiteral("alpha.mod"));
        touch(QStringLiteral("beta.mod"));
        TFileForm chooser(m_dir->path());
        const int got = execWith(chooser, [&](QDialog &) {
            QListWidget *list = chooser.FileList;
            // The second row is used because the first is selected anyway; beta.mod can only come
            // from the clicks. visualItemRect() is in viewport coordinates, so the clicks go to
            // the viewport and not to the list.
            const QPoint at = list->visualItemRect(list->item(1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        QCOMPARE(got, 1);
        QCOMPARE(chooser.fileName(), m_dir->path() + QStringLiteral("/beta.mod"));
    }

    void chooserLayout()
    {
        TFileForm chooser(m_dir->path());
        QCOMPARE(chooser.frame->geometry(), QRect(8, 8, 297, 161));
        QCOMPARE(chooser.FileList->geometry(), QRect(16, 16, 281, 129));
        QCOMPARE(chooser.FileList->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(chooser.typeLabel->pos(), QPoint(24, 152));
        // QRect::right() is left + width - 1, here 8 + 297 - 1 = 304. The label, starting at 24,
        // has to end before that, which depends on the width of its text in the dialog's font.
        QVERIFY(chooser.typeLabel->geometry().right() < chooser.frame->geometry().right());
        QCOMPARE(chooser.typeLabel->text(),
                 QStringLiteral("デバッグ記録ファイル(The Memory Of Debug)(*.mod)"));
        QCOMPARE(chooser.OKBtn->pos(), QPoint(79, 180));
        QCOMPARE(chooser.CancelBtn->pos(), QPoint(159, 180));
    }

    void versionDialogStartsAtOneZeroZeroZero()
    {
        TVerForm form;
        QCOMPARE(form.numbers(), (std::array<int, 4>{1, 0, 0, 0}));
        // The same order as in numbers(): major, minor, release, build. The object names Edit1 to
        // Edit4 follow it, and the fields stand 56 pixels apart.
        const QList<QSpinBox *> fields{form.majorField, form.minorField, form.releaseField, form.buildField};
        const QList<int> xs{16, 72, 128, 184};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(fields[i]->objectName(), QStringLiteral("Edit%1").arg(i + 1));
            QCOMPARE(fields[i]->pos(), QPoint(xs[i], 24));
            QCOMPARE(fields[i]->minimum(), 0);
            QCOMPARE(fields[i]->maximum(), 1000);
            QVERIFY(!fields[i]->wrapping());
        }
        QCOMPARE(form.OKBtn->pos(), QPoint(47, 68));
        QCOMPARE(form.CancelBtn->pos(), QPoint(135, 68));
    }

    // Whatever the user set stays for the next showing, OK or not.
    void versionDialogKeepsItsNumbers_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void versionDialogKeepsItsNumbers()
    {
        QFETCH(bool, confirm);
        TVerForm form;
        execWith(form, [&](QDialog &) {
            form.majorField->setFocus();
            QTest::keyClick(form.majorField, Qt::Key_Up);
            QTest::keyClick(form.minorField, Qt::Key_Up);
            (confirm ? form.OKBtn : form.CancelBtn)->click();
        });
        // Read during the second showing and not between the two, so a dialog that resets its
        // fields when shown would fail.
        std::array<int, 4> atSecondShowing{};
        execWith(form, [&](QDialog &) {
            atSecondShowing = form.numbers();
            form.CancelBtn->click();
        });
        QCOMPARE(atSecondShowing, (std::array<int, 4>{2, 1, 0, 0}));
        QCOMPARE(form.majorField->text(), QStringLiteral("2"));
    }

    // The keys go straight to the fields, so the dialog need not be shown. From 999 the first step
    // reaches 1000 and the second changes nothing; at 0 a step down, or five at once, stays at 0.
    void versionFieldsStopAtTheirEnds()
    {
        TVerForm form;
        form.releaseField->setValue(999);
        QTest::keyClick(form.releaseField, Qt::Key_Up);
        QCOMPARE(form.releaseField->text(), QStringLiteral("1000"));
        QTest::keyClick(form.releaseField, Qt::Key_Up);
        QCOMPARE(form.releaseField->value(), 1000);
        QTest::keyClick(form.buildField, Qt::Key_Down);
        QCOMPARE(form.buildField->value(), 0);
        form.buildField->stepBy(-5);
        QCOMPARE(form.buildField->value(), 0);
    }

    // Digits go in as typed, each number from 0 to 1000: anything else is
    // refused as it is typed, and an emptied field keeps its number.
    void versionFieldsTakeDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("value");
        QTest::newRow("two digits") << "25"
                                    << "25" << 25;
        QTest::newRow("the highest") << "1000"
                                     << "1000" << 1000;
        // 1, 10 and 100 are accepted; the last digit would make 1001, above 1000, so it is refused
        // and 100 remains.
        QTest::newRow("past the highest") << "1001"
                                          << "100" << 100;
        // The fourth key would make 5000 and is refused, which leaves 500.
        QTest::newRow("far past") << "5000"
                                  << "500" << 500;
        QTest::newRow("letters") << "1a.b"
                                 << "1" << 1;
        QTest::newRow("a sign") << "-3"
                                << "3" << 3;
    }
    void versionFieldsTakeDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, value);
        TVerForm form;
        form.minorField->setValue(0);
        execWith(form, [&](QDialog &) {
            form.minorField->setFocus();
            // With the 0 selected, the first accepted digit replaces it instead of being added to
            // it.
            form.minorField->selectAll();
            QTest::keyClicks(form.minorField, typed);
            QCOMPARE(form.minorField->text(), shown);
            form.OKBtn->click();
        });
        // The typed number belongs in the second place; the leading 1 is the major number the form
        // starts with.
        QCOMPARE(form.numbers(), (std::array<int, 4>{1, value, 0, 0}));
    }

    void calendarShowsTheDateTheCallerSet()
    {
        TCalForm form;
        QCOMPARE(form.CCal->geometry(), QRect(64, 24, 191, 154));
        QCOMPARE(form.frame->geometry(), QRect(8, 8, 297, 185));
        QCOMPARE(form.OKBtn->pos(), QPoint(79, 196));
        QCOMPARE(form.CancelBtn->pos(), QPoint(159, 196));
        QCOMPARE(form.CCal->selectionMode(), QCalendarWidget::SingleSelection);

        // The caller's date goes in before the showing; date() afterwards gives what the user
        // picked.
        form.setDate(QDate(2004, 7, 10));
        execWith(form, [&](QDialog &) {
            form.CCal->setSelectedDate(QDate(2004, 7, 21));
            form.OKBtn->click();
        });
        QCOMPARE(form.date(), QDate(2004, 7, 21));

        // The same form again with a date far from the last one: it must be neither changed nor
        // limited, and the page has to turn from July 2004 to its month.
        form.setDate(QDate(1899, 12, 30));
        QDate shown;
        int page = 0;
        execWith(form, [&](QDialog &) {
            shown = form.CCal->selectedDate();
            // Year and month packed into one number: 1899 * 100 + 12 = 189912. The starting value
            // 0 would show that the action never ran.
            page = form.CCal->yearShown() * 100 + form.CCal->monthShown();
            form.CancelBtn->click();
        });
        QCOMPARE(shown, QDate(1899, 12, 30));
        QCOMPARE(page, 189912);
    }

    void calendarSpeaksJapanese()
    {
        TCalForm form;
        // Asked of the calendar widget itself, so the result must hold whatever language the
        // system runs in.
        QCOMPARE(form.CCal->locale().language(), QLocale::Japanese);
        QCOMPARE(form.CCal->firstDayOfWeek(), Qt::Sunday);
    }

    void aboutBox()
    {
        TAboutBox about;
        QCOMPARE(about.frame->geometry(), QRect(8, 8, 281, 161));
        QCOMPARE(about.ProgramIcon->geometry(), QRect(8, 8, 64, 64));
        // The pixmap is 32 x 32 and the label 64 x 64; scaled contents draw the icon at twice its
        // size.
        QVERIFY(about.ProgramIcon->hasScaledContents());
        const QPixmap icon = about.ProgramIcon->pixmap();
        QCOMPARE(icon.size(), QSize(32, 32));
        const QList<std::pair<QLabel *, QString>> labels{
            {about.ProductName, "Quillbar"},
            {about.Version, "バージョン 1.0"},
            {about.Comments, "質問・感想・意見・要望などがありましたら、"},
            {about.contactNote, "掲示板・メールなどで連絡をお願いします。"},
        };
        for (const auto &[label, text] : labels)
            QCOMPARE(label->text(), text);
        QCOMPARE(about.ProductName->pos(), QPoint(88, 16));
        QCOMPARE(about.Version->pos(), QPoint(88, 40));
        QCOMPARE(about.Comments->pos(), QPoint(8, 104));
        QCOMPARE(about.contactNote->pos(), QPoint(8, 120));
        QCOMPARE(about.OKButton->pos(), QPoint(111, 180));
        // OK is the only button, which is why results_data() has no Cancel row for this dialog.
        QCOMPARE(about.findChildren<QPushButton *>().size(), 1);
    }

    // The bar and the desktop entry take the icon from these paths.
    void iconResources_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("size");
        QTest::newRow("32") << ":/icons/quillbar-32.png" << 32;
        QTest::newRow("48") << ":/icons/quillbar-48.png" << 48;
        QTest::newRow("64") << ":/icons/quillbar-64.png" << 64;
        QTest::newRow("128") << ":/icons/quillbar-128.png" << 128;
    }
    void iconResources()
    {
        QFETCH(QString, path);
        QFETCH(int, size);
        // A path that is not in the resources gives a null image of size 0 x 0. The size check
        // then fails and returns before any pixel is read.
        const QImage image(path);
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        // Corners are clear, the middle is drawn.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 0);
    }
    void iconSvgResource()
    {
        // Read as plain text and not drawn, so the test needs no SVG support from Qt.
        QFile svg(QStringLiteral(":/icons/quillbar.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray text = svg.readAll();
        QVERIFY(text.contains("<svg"));
        QVERIFY(text.contains("viewBox=\"0 0 32 32\""));
    }
};

// The .moc file included below has to stay: the Q_OBJECT class is defined in this source file, so
// its generated code can be compiled only here, after the class.
QB_TEST_MAIN(TestDialogs)

#include "tst_dialogs.moc"
