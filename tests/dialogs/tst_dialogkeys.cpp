// The small dialogs from the keyboard, as a user meets them: shown by a
// window manager, active, every key going to the control that has the focus.
#include "About.h"
#include "CalDialog.h"
#include "FileDialog.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "VerDialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <functional>
#include <memory>

using Numbers = std::array<int, 4>;

namespace {

using Play = std::function<void()>;

struct Run
{
    int result = 0;
    // The control that had the focus when the dialog had become active.
    QWidget *focused = nullptr;
};

// Runs the dialog modally as the program does. Once the window manager has
// made it the active window, play acts through the focused control. A dialog
// that stays open is ended with an impossible result.
Run execActive(QDialog &dialog, const Play &play)
{
    Run run;
    QTimer::singleShot(0, &dialog, [&dialog, &run, play] {
        if (QTest::qWaitForWindowActive(&dialog))
            run.focused = QApplication::focusWidget();
        if (run.focused && dialog.isAncestorOf(run.focused))
            play();
        if (dialog.isVisible())
            QTimer::singleShot(2000, &dialog, [&dialog] {
                if (dialog.isVisible())
                    dialog.done(99);
            });
    });
    run.result = dialog.exec();
    return run;
}

// Each key goes to whatever has the focus by then.
void pressAll(const QList<int> &keys)
{
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
}

// The focus must be on a control of the dialog, never on the dialog itself.
bool focusInside(const Run &run, const QWidget *control)
{
    return run.focused && (run.focused == control || control->isAncestorOf(run.focused));
}

void wheel(QWidget *target, int delta)
{
    const QPointF at = QRectF(target->rect()).center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestDialogKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Enter is OK and Escape Cancel from the control that has the focus when
    // the dialog opens; the about box has OK only and ignores Escape.
    void enterAndEscape_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("result");
        for (const char *kind : {"file", "ver", "cal"}) {
            const QByteArray k(kind);
            QTest::newRow(k + " Enter") << kind << QList<int>{Qt::Key_Return} << 1;
            QTest::newRow(k + " keypad Enter") << kind << QList<int>{Qt::Key_Enter} << 1;
            QTest::newRow(k + " Escape") << kind << QList<int>{Qt::Key_Escape} << 2;
        }
        QTest::newRow("about Enter") << "about" << QList<int>{Qt::Key_Return} << 1;
        QTest::newRow("about Escape, then Enter")
            << "about" << QList<int>{Qt::Key_Escape, Qt::Key_Return} << 1;
    }
    void enterAndEscape()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, keys);
        QFETCH(int, result);
        std::unique_ptr<SmallDialog> dialog;
        QWidget *first = nullptr;
        if (kind == QLatin1String("file")) {
            TestSupport::writeFile(m_dir->filePath(QStringLiteral("a.mod")), "");
            auto form = std::make_unique<TFileForm>(m_dir->path());
            first = form->FileList;
            dialog = std::move(form);
        } else if (kind == QLatin1String("ver")) {
            auto form = std::make_unique<TVerForm>();
            first = form->majorField;
            dialog = std::move(form);
        } else if (kind == QLatin1String("cal")) {
            auto form = std::make_unique<TCalForm>();
            first = form->CCal;
            dialog = std::move(form);
        } else {
            auto form = std::make_unique<TAboutBox>();
            first = form->OKButton;
            dialog = std::move(form);
        }
        bool openAfterEscape = false;
        const Run run = execActive(*dialog, [&] {
            for (int key : keys) {
                if (!dialog->isVisible())
                    break;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
                if (key == Qt::Key_Escape)
                    openAfterEscape = dialog->isVisible();
            }
        });
        QVERIFY2(focusInside(run, first), run.focused ? run.focused->metaObject()->className() : "no focus");
        QCOMPARE(run.result, result);
        QCOMPARE(openAfterEscape, kind == QLatin1String("about") && keys.contains(Qt::Key_Escape));
    }

    // The arrow keys move the day; Enter takes the day shown selected, Escape
    // leaves the caller's day alone.
    void calendarTakesTheDayPickedWithEnter_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("result");
        QTest::addColumn<QDate>("date");
        QTest::newRow("the day set") << QList<int>{Qt::Key_Return} << 1 << QDate(2004, 7, 10);
        QTest::newRow("next day") << QList<int>{Qt::Key_Right, Qt::Key_Return} << 1 << QDate(2004, 7, 11);
        QTest::newRow("a week later, the day before")
            << QList<int>{Qt::Key_Down, Qt::Key_Left, Qt::Key_Enter} << 1 << QDate(2004, 7, 16);
        QTest::newRow("into the next month")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 1
            << QDate(2004, 7, 31);
        QTest::newRow("moved, then Escape") << QList<int>{Qt::Key_Right, Qt::Key_Escape} << 2 << QDate();
    }
    void calendarTakesTheDayPickedWithEnter()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, result);
        QFETCH(QDate, date);
        TCalForm form;
        form.setDate(QDate(2004, 7, 10));
        const Run run = execActive(form, [&] { pressAll(keys); });
        QVERIFY(focusInside(run, form.CCal));
        QCOMPARE(run.result, result);
        if (result == 1)
            QCOMPARE(form.date(), date);
    }

    // One step per key, also for Page Up and Page Down; the wheel does
    // nothing; the spinner's arrows still step.
    void versionNumbersStepByOne_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("wheelDelta");
        QTest::addColumn<Numbers>("numbers");
        using N = Numbers;
        QTest::newRow("Up") << QList<int>{Qt::Key_Up} << 0 << N{2, 0, 0, 0};
        QTest::newRow("Down") << QList<int>{Qt::Key_Down} << 0 << N{0, 0, 0, 0};
        QTest::newRow("Down at 0") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 0 << N{0, 0, 0, 0};
        QTest::newRow("Page Up") << QList<int>{Qt::Key_PageUp} << 0 << N{2, 0, 0, 0};
        QTest::newRow("Page Up three times")
            << QList<int>{Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp} << 0 << N{4, 0, 0, 0};
        QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << 0 << N{0, 0, 0, 0};
        QTest::newRow("Tab, then Page Up in the second")
            << QList<int>{Qt::Key_Tab, Qt::Key_PageUp} << 0 << N{1, 1, 0, 0};
        QTest::newRow("wheel up") << QList<int>{} << 120 << N{1, 0, 0, 0};
        QTest::newRow("wheel down") << QList<int>{} << -360 << N{1, 0, 0, 0};
    }
    void versionNumbersStepByOne()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, wheelDelta);
        QFETCH(Numbers, numbers);
        TVerForm form;
        const Run run = execActive(form, [&] {
            pressAll(keys);
            if (wheelDelta != 0)
                wheel(QApplication::focusWidget(), wheelDelta);
            form.OKBtn->click();
        });
        QVERIFY(focusInside(run, form.majorField));
        QCOMPARE(run.result, 1);
        QCOMPARE(form.numbers(), numbers);
        QCOMPARE(form.majorField->text(), QString::number(numbers[0]));
    }

    void versionSpinnerArrowsStep()
    {
        TVerForm form;
        form.releaseField->setValue(999);
        execActive(form, [&] {
            // The spinner is the right part of the field, up above down.
            const QPoint up(form.releaseField->width() - 5, 4);
            const QPoint down(form.releaseField->width() - 5, form.releaseField->height() - 4);
            QTest::mouseClick(form.releaseField, Qt::LeftButton, {}, up);
            QTest::mouseClick(form.releaseField, Qt::LeftButton, {}, up);
            QTest::mouseClick(form.buildField, Qt::LeftButton, {}, up);
            QTest::mouseClick(form.buildField, Qt::LeftButton, {}, up);
            QTest::mouseClick(form.buildField, Qt::LeftButton, {}, down);
            form.OKBtn->click();
        });
        QCOMPARE(form.numbers(), (Numbers{1, 0, 1000, 1}));
    }

    // The first file is selected when the chooser opens, at each showing:
    // Enter alone opens it, the arrow keys move on from there.
    void chooserStartsAtTheFirstFile_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Enter alone") << QList<int>{Qt::Key_Return} << "a.mod";
        QTest::newRow("Down") << QList<int>{Qt::Key_Down, Qt::Key_Return} << "B.mod";
        QTest::newRow("Down, Down") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "c.mod";
        QTest::newRow("Up") << QList<int>{Qt::Key_Up, Qt::Key_Return} << "a.mod";
        QTest::newRow("past the end")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "c.mod";
    }
    void chooserStartsAtTheFirstFile()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, chosen);
        for (const char *name : {"c.mod", "a.mod", "B.mod"})
            TestSupport::writeFile(m_dir->filePath(QString::fromLatin1(name)), "");
        TFileForm chooser(m_dir->path());
        for (int showing = 1; showing <= 2; ++showing) {
            const Run run = execActive(chooser, [&] { pressAll(keys); });
            QVERIFY(focusInside(run, chooser.FileList));
            QCOMPARE(run.result, 1);
            QCOMPARE(chooser.fileName(), m_dir->filePath(chosen));
        }
    }

    // Every showing starts in the first field with its number selected and
    // OK answering Enter, wherever the focus was left the time before: the
    // same keys always do the same thing.
    void versionDialogStartsInTheFirstField_data()
    {
        QTest::addColumn<QList<int>>("firstTime");
        QTest::addColumn<QList<int>>("secondTime");
        QTest::addColumn<int>("result");
        QTest::addColumn<Numbers>("numbers");
        using N = Numbers;
        // Tab, Up, Tab, Down, Enter: second field up, third down, OK.
        const QList<int> slip{Qt::Key_Tab, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return};
        QTest::newRow("left on キャンセル, then Up and Enter")
            << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Escape}
            << QList<int>{Qt::Key_Up, Qt::Key_Return} << 1 << N{2, 0, 0, 0};
        QTest::newRow("the same keys twice") << slip << slip << 1 << N{1, 2, 0, 0};
        QTest::newRow("digits typed")
            << QList<int>{Qt::Key_Escape}
            << QList<int>{Qt::Key_3, Qt::Key_Tab, Qt::Key_2, Qt::Key_5, Qt::Key_Return} << 1
            << N{3, 25, 0, 0};
    }
    void versionDialogStartsInTheFirstField()
    {
        QFETCH(QList<int>, firstTime);
        QFETCH(QList<int>, secondTime);
        QFETCH(int, result);
        QFETCH(Numbers, numbers);
        TVerForm form;
        execActive(form, [&] { pressAll(firstTime); });
        QString shown;
        QString selected;
        const Run run = execActive(form, [&] {
            shown = form.majorField->text();
            selected = form.majorField->findChild<QLineEdit *>()->selectedText();
            pressAll(secondTime);
        });
        QVERIFY(focusInside(run, form.majorField));
        QCOMPARE(selected, shown);
        QCOMPARE(run.result, result);
        QCOMPARE(form.numbers(), numbers);
    }
};

QB_TEST_MAIN(TestDialogKeys)

#include "tst_dialogkeys.moc"
