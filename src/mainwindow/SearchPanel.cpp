/*
 * Runs a popup search as the user types: each change of the field's text empties the result model
 * and starts a background search, whose signals fill the model, the skipped lines and the status
 * as they arrive. The model keeps every hit beside a shortened excerpt of its line, worked out
 * once when the hit is added, and a delegate draws that excerpt with its match marked. The field
 * and the list share one event filter, so the results can be walked and chosen while the focus
 * stays in the field. Hiding the panel cancels the search.
 */
#include "SearchPanel.h"

#include "BackgroundSearch.h"
#include "Record.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The order is the order on screen and must match the titles in headerData; columns stays last, as
// it is the count of the others.
enum Column { appColumn, versionColumn, entryColumn, dateColumn, lineColumn, columns };
// These carry the place of the match from the model to the delegate, beside the text itself.
enum Role { markFromRole = Qt::UserRole, markLengthRole };

// A line is shown from a little before its match, and no further than a
// screen can show: a pasted dump may be megabytes on one line.
constexpr qsizetype leadBeforeMatch = 24;
constexpr qsizetype longestShown = 400;

const QString ellipsis = QStringLiteral("…");

constexpr int panelHeight = 360;

// The mark is counted in characters of text, ellipsis included, not in those of the line the hit
// came from.
struct Excerpt
{
    QString text;
    qsizetype markFrom = 0;
    qsizetype markLength = 0;
};

Excerpt excerptOf(const SearchHit &hit)
{
    Excerpt e;
    qsizetype from = 0;
    // With a match at 100 the cut starts at 88, an ellipsis goes in front, and the mark begins at
    // 100 - 88 + 1 = 13. With a match at 24 the line is shown from its start and the mark stays at
    // 24.
    if (hit.lineFrom > leadBeforeMatch) {
        from = hit.lineFrom - leadBeforeMatch / 2;
        e.text = ellipsis;
    }
    e.text += hit.line.mid(from, longestShown);
    if (hit.line.size() - from > longestShown)
        e.text += ellipsis;
    // Tabs and other control characters would not show as themselves.
    for (QChar &c : e.text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    // The control characters were replaced one for one, so places in the text have not moved. A
    // hit with no length gets an empty mark, which the delegate draws as a plain cell.
    e.markFrom = hit.lineLength > 0 ? hit.lineFrom - from + (from > 0 ? ellipsis.size() : 0) : 0;
    // A match may run past the cut: 500 characters from 100 in a line of 1000 leave a text of 402
    // with both ellipses, so the mark is held to 402 - 13 = 389.
    e.markLength = std::min(hit.lineLength, e.text.size() - e.markFrom);
    return e;
}

} // namespace

// The entries found, one row each, in the order they were told.
class SearchResults : public QAbstractTableModel
{
public:
    // The date format is kept by reference, so the object given must outlive the model.
    SearchResults(const DateText &dates, QObject *parent) : QAbstractTableModel(parent), m_dates(dates) {}

    const SearchHits &hits() const { return m_hits; }

    void clear()
    {
        beginResetModel();
        m_hits.clear();
        m_excerpts.clear();
        endResetModel();
    }

    // Needs at least one hit: an empty batch would announce a last row before the first, which
    // beginInsertRows does not allow. Hits and excerpts grow together between the two calls, so a
    // row number finds its entry in both lists.
    void append(const SearchHits &hits)
    {
        beginInsertRows({}, int(m_hits.size()), int(m_hits.size() + hits.size() - 1));
        m_hits += hits;
        for (const SearchHit &hit : hits)
            m_excerpts.append(excerptOf(hit));
        endInsertRows();
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_hits.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : columns; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const SearchHit &hit = m_hits[index.row()];
        const Excerpt &excerpt = m_excerpts[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case appColumn:
                return hit.appName;
            case versionColumn:
                return hit.versionName;
            case entryColumn:
                // A hit counts entries from zero and the screen from one: entry 0 reads "No 1".
                return QStringLiteral("No %1").arg(hit.entry + 1);
            case dateColumn:
                return m_dates.format(hit.date);
            case lineColumn:
                return excerpt.text;
            }
            break;
        case Qt::ToolTipRole:
            if (index.column() == appColumn && hit.inOpenRecord)
                return QStringLiteral("開いている記録（保存前の内容）");
            break;
        case Qt::FontRole:
            if (index.column() == appColumn && hit.inOpenRecord) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            break;
        case markFromRole:
            return excerpt.markFrom;
        case markLengthRole:
            return excerpt.markLength;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const QStringList titles{QStringLiteral("アプリケーション"), QStringLiteral("バージョン"),
                                        QStringLiteral("個別"), QStringLiteral("日付"),
                                        QStringLiteral("見つかった行")};
        // A section beyond the titles yields an empty string, as value checks the range.
        return titles.value(section);
    }

private:
    const DateText &m_dates;
    SearchHits m_hits;
    QList<Excerpt> m_excerpts;
};

namespace {

// Draws the line with its match marked as a text marker would.
class MarkedLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style draw the cell without its text, then draws the text over it in three parts:
    // before the match, the match on its marker colour, and after it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const qsizetype from = index.data(markFromRole).toLongLong();
        const qsizetype length = index.data(markLengthRole).toLongLong();
        if (length <= 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // Emptied so that the style draws only the background, selection and focus; the text would
        // otherwise appear twice.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect area =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).adjusted(2, 0, -2, 0);
        painter->save();
        // The excerpt is often wider than the column, and the marker box is not cut to the cell by
        // itself.
        painter->setClipRect(area);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QFontMetrics metrics(opt.font);
        int x = area.left();
        // Each part starts where the last one ended, because x moves on by the width just drawn;
        // the three calls must therefore keep the order of the text.
        const auto draw = [&](const QString &part) {
            painter->drawText(QRect(x, area.top(), area.right() - x + 1, area.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
            x += metrics.horizontalAdvance(part);
        };
        draw(text.left(from));
        const QString mark = text.mid(from, length);
        // Taken before the mark is drawn, while x is still its left edge, and filled first so that
        // the letters lie on top.
        const QRect markBox(x, area.top() + 1, metrics.horizontalAdvance(mark), area.height() - 2);
        painter->fillRect(markBox, QColor(255, 226, 102));
        // Black whether the row is selected or not, since the marker colour behind it is the same
        // in both cases.
        painter->setPen(Qt::black);
        draw(mark);
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        draw(text.mid(from + length));
        painter->restore();
    }
};

} // namespace

// The model and the search are children of the panel and go with it; the record is only referred
// to and must outlive it.
SearchPanel::SearchPanel(Record &record, QWidget *window)
    : QFrame(window, Qt::Popup), m_record(record), m_window(window),
      m_results(new SearchResults(record.dateText(), this)),
      m_search(new BackgroundSearch(record.programDir(), record.dateText(), this))
{
    setObjectName(QStringLiteral("SearchPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("すべての記録から検索(&F):"), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("SearchEdit"));
    m_field->setPlaceholderText(
        QStringLiteral("言葉をすべて含むデバッグを探します。\"…\" で囲むと語順どおりに探します。"
                       "大文字と小文字、全角と半角は区別しません。"));
    m_field->setClearButtonEnabled(true);
    caption->setBuddy(m_field);
    row->addWidget(caption);
    row->addWidget(m_field, 1);
    column->addLayout(row);

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("SearchResults"));
    m_list->setModel(m_results);
    m_list->setRootIsDecorated(false);
    // The view can then take one row's height for all, instead of measuring each row of a long
    // list.
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setItemDelegateForColumn(lineColumn, new MarkedLineDelegate(m_list));
    m_list->header()->setStretchLastSection(true);
    m_list->header()->resizeSection(appColumn, 200);
    m_list->header()->resizeSection(versionColumn, 90);
    m_list->header()->resizeSection(entryColumn, 60);
    m_list->header()->resizeSection(dateColumn, 90);
    column->addWidget(m_list, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("SearchStatus"));
    column->addWidget(m_status);
    m_skipped = new QLabel(this);
    m_skipped->setObjectName(QStringLiteral("SearchSkipped"));
    m_skipped->setWordWrap(true);
    m_skipped->setTextFormat(Qt::PlainText);
    m_skipped->hide();
    column->addWidget(m_skipped);

    m_field->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &SearchPanel::search);
    // Enter is taken by the event filter before the list sees it, so this serves the mouse.
    connect(m_list, &QTreeView::activated, this, &SearchPanel::choose);
    connect(m_search, &BackgroundSearch::found, this, [this](const SearchHits &hits) {
        // Asked before the batch goes in: only the first batch selects the top row, and later ones
        // leave the user's selection where it is.
        const bool first = m_results->hits().isEmpty();
        m_results->append(hits);
        if (first)
            m_list->setCurrentIndex(m_results->index(0, 0));
        showCount();
    });
    connect(m_search, &BackgroundSearch::skipped, this, [this](const QString &message) {
        m_skippedLines.append(message);
        m_skipped->setText(m_skippedLines.join(QLatin1Char('\n')));
        m_skipped->show();
    });
    connect(m_search, &BackgroundSearch::finished, this, [this] {
        // The status is brought up to date before searched() goes out, so a listener finds the
        // panel already settled.
        showCount();
        Q_EMIT searched();
    });
}

SearchPanel::~SearchPanel() = default;

const SearchHits &SearchPanel::hits() const
{
    return m_results->hits();
}

bool SearchPanel::isSearching() const
{
    return m_search->isRunning();
}

void SearchPanel::popUp()
{
    placeAgainstWindow();
    show();
    raise();
    activateWindow();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    m_search->readAhead(m_record.AppName());
    // Called directly because showing the panel leaves the text as it was, so textChanged does not
    // fire, and hiding it had cancelled the earlier search.
    search();
}

// Takes the left edge and width from the widget named Panel2, or from the window if there is none,
// and the vertical place from the window's frame.
void SearchPanel::placeAgainstWindow()
{
    const QRect window = m_window->frameGeometry();
    QRect area = window;
    // Beside the selectors, under or over the memo, as wide as it.
    if (const auto *memoArea = m_window->findChild<QWidget *>(QStringLiteral("Panel2")))
        area = QRect(memoArea->mapToGlobal(QPoint(0, 0)), memoArea->size());
    const QScreen *screen = m_window->screen();
    const QRect room = screen ? screen->availableGeometry() : window;
    // The panel goes on the side with more room. On a screen of rows 0 to 1079, a window from 100
    // to 699 has its centre at 399, above 539, so the panel opens below at 700, with min(360, 1079
    // - 699) = 360 rows.
    const bool below = window.center().y() < room.center().y();
    const int height =
        std::min(panelHeight, below ? room.bottom() - window.bottom() : window.top() - room.top());
    const int y = below ? window.bottom() + 1 : window.top() - height;
    setGeometry(area.left(), y, area.width(), std::max(height, 120));
}

void SearchPanel::search()
{
    // Emptied before the start, so that what the new search finds is added to an empty list and
    // its first batch selects the top row.
    m_results->clear();
    m_skippedLines.clear();
    m_skipped->hide();
    m_search->start(m_field->text(), RecordSnapshot{m_record.AppName(), m_record.Versions()});
    showCount();
}

void SearchPanel::showCount()
{
    // The order of the tests matters: a blank field shows no status at all, and a search still
    // running with nothing found yet must not read as a failed one.
    const qsizetype n = m_results->hits().size();
    if (m_field->text().trimmed().isEmpty())
        m_status->clear();
    else if (m_search->isRunning())
        m_status->setText(QStringLiteral("検索中… %1 件").arg(n));
    else if (n == 0)
        m_status->setText(QStringLiteral("見つかりませんでした。"));
    else
        m_status->setText(QStringLiteral("%1 件見つかりました。Enter かダブルクリックで開きます。").arg(n));
}

void SearchPanel::choose(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A copy, not a reference: whoever receives chosen may cause a new search, which empties the
    // list the hit came from.
    const SearchHit hit = m_results->hits()[index.row()];
    hide();
    Q_EMIT chosen(hit);
}

void SearchPanel::hideEvent(QHideEvent *event)
{
    // Put away, nothing more is looked for until it shows again.
    m_search->cancel();
    QFrame::hideEvent(event);
}

// Returning true keeps a key from the widget it was meant for; everything not handled here goes on
// to it as usual.
bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        // The keys go back where they were, as a popup's do.
        hide();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no current row the top one is taken; in an empty list that index is invalid, and
        // choose does nothing.
        choose(m_list->currentIndex().isValid() ? m_list->currentIndex() : m_results->index(0, 0));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list moves while the field keeps the keys.
        if (watched == m_field) {
            // The list has this same filter, so the key passes through here again with the list as
            // watched, falls out of the switch and reaches the list's own handling.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
