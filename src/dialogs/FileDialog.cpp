#include "FileDialog.h"

#include <QDir>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

// Letter case is ignored; names equal but for case keep a fixed order.
bool listedBefore(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// The label was laid out for a narrower font than the one standing in for it
// here; it is set a little tighter rather than run over the frame.
void fitInside(QLabel *label, int right)
{
    label->adjustSize();
    const int over = label->geometry().right() - right;
    const qsizetype gaps = label->text().size();
    if (over <= 0 || gaps == 0)
        return;
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -(qreal(over) / qreal(gaps) + 0.05));
    label->setFont(font);
    label->adjustSize();
}

} // namespace

TFileForm::TFileForm(QString programDir, QWidget *parent)
    : SmallDialog(QStringLiteral("アプリケーション選択"), QSize(313, 214), parent),
      m_programDir(std::move(programDir))
{
    setObjectName(QStringLiteral("FileForm"));
    frame = addBevel(QStringLiteral("Bevel1"), QRect(8, 8, 297, 161));

    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setGeometry(16, 16, 281, 129);
    FileList->setSelectionMode(QAbstractItemView::SingleSelection);
    FileList->setSortingEnabled(false);
    // A double-click anywhere in the list counts, also below the last item.
    FileList->viewport()->installEventFilter(this);
    FileList->installEventFilter(this);

    typeLabel = new QLabel(QStringLiteral("デバッグ記録ファイル(The Memory Of Debug)(*.mod)"), this);
    typeLabel->setObjectName(QStringLiteral("Label1"));
    typeLabel->move(24, 152);
    fitInside(typeLabel, frame->geometry().right() - 2);

    OKBtn = addOkButton(QStringLiteral("OKBtn"), QRect(79, 180, 75, 25));
    CancelBtn = addCancelButton(QStringLiteral("CancelBtn"), QRect(159, 180, 75, 25));
    // OK opens the file selected; with none there is nothing to open.
    connect(FileList, &QListWidget::itemSelectionChanged, this,
            [this] { OKBtn->setEnabled(!FileList->selectedItems().isEmpty()); });
    OKBtn->setEnabled(false);
}

QString TFileForm::fileName() const
{
    const QList<QListWidgetItem *> selected = FileList->selectedItems();
    if (selected.isEmpty())
        return {};
    return m_programDir + QLatin1Char('/') + selected.first()->text();
}

QStringList TFileForm::fileNames()
{
    if (!m_read)
        readList();
    QStringList names;
    for (int i = 0; i < FileList->count(); ++i)
        names << FileList->item(i)->text();
    return names;
}

void TFileForm::readList()
{
    FileList->clear();
    // Without QDir::System sockets and broken links stay out. The extension
    // in any letter case, as a record copied from Windows may have it; but
    // "c.MOD" beside "c.mod", the record of "c", would open that one, and
    // stays out. A leading dot hides no record: Rename makes ".NET
    // Helper.mod" and ".mod" like any other.
    QDir dir(m_programDir);
    QStringList names = dir.entryList({QStringLiteral("*.mod")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    const QString ownExtension = QStringLiteral(".mod");
    names.removeIf([&names, &ownExtension](const QString &name) {
        return !name.endsWith(ownExtension) &&
               names.contains(name.chopped(ownExtension.size()) + ownExtension);
    });
    std::sort(names.begin(), names.end(), listedBefore);
    FileList->addItems(names);
    // The first file is chosen, so Enter opens it and OK is never a way to
    // open nothing.
    if (FileList->count() > 0)
        FileList->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    else
        FileList->clearSelection();
    OKBtn->setEnabled(FileList->count() > 0);
    m_read = true;
}

void TFileForm::FormShow()
{
    readList();
}

void TFileForm::FileListDblClick()
{
    if (OKBtn->isEnabled())
        done(mrOk);
}

void TFileForm::showEvent(QShowEvent *event)
{
    FormShow();
    SmallDialog::showEvent(event);
}

// With nothing selected the focus frame stands on a file without choosing
// it; the first arrow key chooses that file instead of moving past it.
bool TFileForm::selectCurrentOnArrow(const QKeyEvent &key)
{
    const bool arrow = key.key() == Qt::Key_Down || key.key() == Qt::Key_Up;
    const bool plain = (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!arrow || !plain || FileList->count() == 0 || !FileList->selectedItems().isEmpty())
        return false;
    FileList->setCurrentRow(std::max(FileList->currentRow(), 0), QItemSelectionModel::ClearAndSelect);
    return true;
}

bool TFileForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FileList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        FileListDblClick();
        return true;
    }
    if (watched == FileList && event->type() == QEvent::KeyPress &&
        selectCurrentOnArrow(*static_cast<QKeyEvent *>(event)))
        return true;
    return SmallDialog::eventFilter(watched, event);
}
