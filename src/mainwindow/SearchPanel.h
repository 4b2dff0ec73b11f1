#pragma once

#include "SearchHit.h"

#include <QFrame>

class BackgroundSearch;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTreeView;
class Record;
class SearchResults;

// The search of every record, as the user types: a field, the entries found
// (the open record's first, then the other records' by name, newest first
// within each) with the line that matches and the match marked, and a line
// for each record that could not be read. It floats against the main window
// away from the bar, as a drop-down list does. Enter or a double-click
// chooses an entry; Escape, or a click elsewhere, puts the panel away and
// leaves the user where he was.
class SearchPanel : public QFrame
{
    Q_OBJECT

public:
    // The open record is searched as it is in memory at each key; the other
    // records are read from its folder.
    SearchPanel(Record &record, QWidget *window);
    ~SearchPanel() override;

    // Shows the panel against the window with the words typed last selected,
    // and searches for them again, in the records as they are now.
    void popUp();

    // The entries found so far, in the order listed.
    const SearchHits &hits() const;
    // True from a key typed until its search has ended.
    bool isSearching() const;

Q_SIGNALS:
    // The user chose an entry; the panel is put away.
    void chosen(const SearchHit &hit);
    // The search of the words typed has ended (for tests and automation).
    void searched();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void search();
    void choose(const QModelIndex &index);
    void placeAgainstWindow();
    void showCount();

    Record &m_record;
    QWidget *m_window;
    QLineEdit *m_field;
    QTreeView *m_list;
    QLabel *m_status;
    QLabel *m_skipped;
    SearchResults *m_results;
    BackgroundSearch *m_search;
    QStringList m_skippedLines;
};
