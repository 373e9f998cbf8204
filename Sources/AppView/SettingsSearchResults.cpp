/*
 * Shows search results as a scrolling column of rows and turns clicks and arrow keys into
 * callbacks. The column holds the empty-state widget first, then the rows, then a stretch. The
 * highlight is owned outside: an arrow key only reports the wanted id, and the mark moves when
 * setResults() is called with it.
 */
#include "AppView/SettingsSearchResults.h"

#include "AppView/SettingsSearchResultRow.h"
#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Widgets/ThinScrollBars.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

SettingsSearchResults::SettingsSearchResults(std::function<void(const SettingsSearchEntry&)> activate,
                                             std::function<void(const QString&)> highlight, QWidget* parent)
    : QScrollArea(parent), activate(std::move(activate)), highlight(std::move(highlight))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(localized("settings.search.results", "Search Results", "Accessibility name of the settings search results"));
    viewport()->setAutoFillBackground(false);
    useThinScrollBars(this);
    auto* content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);
    empty = new ThemeText(localized("settings.search.empty", "No settings found", "Empty state of the settings search"),
                          themeFont(12), themeColor(&VORNTheme::textSecondary));
    emptyState = new QWidget;
    auto* emptyRow = new QVBoxLayout(emptyState);
    emptyRow->setContentsMargins(16, 24, 16, 16);
    emptyRow->addWidget(empty, 0, Qt::AlignHCenter);
    column->addWidget(emptyState);
    column->addStretch(1);
    // setWidget() turns the content's background fill on; the column's surface shows through.
    setWidget(content);
    widget()->setAutoFillBackground(false);
}

void SettingsSearchResults::setResults(const QList<SettingsSearchEntry>& results, const std::optional<QString>& highlighted)
{
    // Stored even when the results are unchanged, because keyPressEvent() starts from it.
    highlightedID = highlighted;
    // Rows are rebuilt only for a different list, so moving the highlight keeps the rows and the
    // scroll position.
    if (results != shownResults) {
        shownResults = results;
        qDeleteAll(shownRows);
        shownRows.clear();
        for (const SettingsSearchEntry& entry : results) {
            auto* row = new SettingsSearchResultRow(entry);
            // The handler captures a copy of the entry, as the loop variable refers into the
            // caller's list.
            connect(row, &QAbstractButton::clicked, this, [this, entry] { activate(entry); });
            // The last item is the stretch, so inserting just before it keeps the rows in result
            // order and packed at the top.
            column->insertWidget(column->count() - 1, row);
            shownRows << row;
        }
        verticalScrollBar()->setValue(0);
    }
    // Stands outside the rebuild because a first call with no results equals the initial empty
    // list and would otherwise skip it.
    emptyState->setVisible(results.isEmpty());
    for (SettingsSearchResultRow* row : shownRows) {
        const bool on = highlightedID && row->entry().id() == *highlightedID;
        row->setSelected(on);
        if (on)
            ensureWidgetVisible(row, 0, 8);
    }
}

void SettingsSearchResults::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) || shownResults.isEmpty()) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    // Stays -1 when nothing is highlighted or the highlighted id is not among the results; either
    // arrow then picks the first row.
    qsizetype at = -1;
    for (qsizetype i = 0; i < shownResults.size(); ++i) {
        if (highlightedID && shownResults[i].id() == *highlightedID)
            at = i;
    }
    // The ends do not wrap: with 3 results and the last at index 2, Down gives 3, bounded back to
    // 2, and the same id is reported again.
    const qsizetype next = at < 0 ? 0 : qBound<qsizetype>(0, at + (event->key() == Qt::Key_Down ? 1 : -1), shownResults.size() - 1);
    highlight(shownResults[next].id());
}
