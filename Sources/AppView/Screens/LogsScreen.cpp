/*
 * Builds the log screen and keeps its widgets in step with the view model. Controls write only to
 * the view model, whose change signals come back to redraw: showLog() refreshes both views,
 * showDetail() the card of the selected entry, showError() the footer. A new line count or file
 * bumps the refresh key, which starts fetching again if the screen is visible. Showing the screen
 * starts the view model and hiding it stops it. The selected row's id in the view model is the
 * lasting selection, and the list's current index only follows it.
 */
#include "AppView/Screens/LogsScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/LogDetailCard.h"
#include "AppView/Screens/LogFindBar.h"
#include "AppView/Screens/LogSplitHandle.h"
#include "AppView/Screens/LogRowDelegate.h"
#include "AppView/Screens/LogRowModel.h"
#include "AppView/ThinScrollBars.h"
#include "AppView/ViewModels/LogsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Segmented.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QList<PopupOption> lineOptions()
{
    // The values are qint64 because the picker's handler reads them back with toLongLong().
    return {{qint64(100), localized("logs.lines.100", "Last 100", "Lines fetched from the log")},
            {qint64(500), localized("logs.lines.500", "Last 500", "Lines fetched from the log")},
            {qint64(1000), localized("logs.lines.1000", "Last 1,000", "Lines fetched from the log")},
            {qint64(5000), localized("logs.lines.5000", "Last 5,000", "Lines fetched from the log")},
            {qint64(20000), localized("logs.lines.20000", "Last 20,000", "Lines fetched from the log")}};
}

QList<PopupOption> levelOptions()
{
    QList<PopupOption> options;
    // Each option carries the level as an int, which the minimum level control casts back to
    // LogLevel when it is chosen.
    for (LogLevel level : LogLevels::allCases)
        options.append({int(level), LogLevels::rawValue(level)});
    return options;
}

// Serves both the first fill of the file picker and each refill when the available files change.
QList<PopupOption> fileOptions(const LogsScreenVM& vm)
{
    QList<PopupOption> options;
    for (const LogFileOption& option : vm.fileOptions())
        options.append({option.value, option.label});
    return options;
}

// The rounded pane both log views sit in.
void stylePane(QWidget* pane)
{
    const VORNTheme& theme = vornTheme();
    // The three colours are passed in the order of their numbers, not of their place in the sheet:
    // the border, %3, is used before the text colour, %2. The selector depends on the object name
    // "logPane" set in the constructor.
    pane->setStyleSheet(QStringLiteral("#logPane { background: %1; border: 1px solid %3; border-radius: 10px; }"
                                       "#logPane > * { background: transparent; color: %2; border: none; }")
                            .arg(theme.groupBg.name(QColor::HexArgb), theme.text.name(QColor::HexArgb),
                                 theme.groupBorder.name(QColor::HexArgb)));
}

}

// The row model is built from the view model, so `vm` has to stay declared before `rowModel`. The
// header actions and controls create buttons and rows that later connections and showLog() use
// without a null check. That is why showLog() runs last, when every widget it touches exists.
LogsScreen::LogsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new LogsScreenVM(LogsScreenVM::defaultPollPeriod, this))
    , rowModel(new LogRowModel(*vm, this))
{
    setObjectName(QStringLiteral("logs-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    auto* header = new SectionHeader(localized("logs.section.title", "Server Logs", "Title of the Logs screen"),
                                     QStringLiteral(" "), makeHeaderActions());
    // The header builds its subtitle line only for a non-empty text; it is filled once the log arrives.
    subtitle = header->subtitleText();
    header->titleText()->setLines(ThemeText::Lines::single);
    subtitle->setLines(ThemeText::Lines::single);
    column->addWidget(header);
    column->addWidget(makeControls());

    panes = new QStackedWidget;
    panes->setObjectName(QStringLiteral("logPane"));
    tableView = new QListView;
    tableView->setModel(rowModel);
    tableView->setItemDelegate(new LogRowDelegate(*rowModel, tableView));
    // The list may measure one row and use that size for the rest, so the delegate has to give all
    // rows the same height.
    tableView->setUniformItemSizes(true);
    tableView->setMouseTracking(true);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setFrameShape(QFrame::NoFrame);
    rawView = new QPlainTextEdit;
    rawView->setReadOnly(true);
    rawView->setLineWrapMode(QPlainTextEdit::NoWrap);
    rawView->setFont(themeFont(11, QFont::Normal, true));
    rawView->setFrameShape(QFrame::NoFrame);
    rawView->document()->setDocumentMargin(10);
    useThinScrollBars(tableView);
    useThinScrollBars(rawView);
    // The table page stacks the selected entry's card, its handle and the list.
    tablePage = new QWidget;
    // `this->services` is needed because the plain name would mean the constructor's parameter,
    // which the lambda does not capture. Closing the card only clears the selected id; the
    // resulting signal makes showDetail() hide it.
    detail = new LogDetailCard([this](AppSection section) { this->services.setRequestedSection(section); },
                               [this] { vm->setSelectedRowID(std::nullopt); });
    handle = new LogSplitHandle(tablePage);
    auto* tableColumn = new QVBoxLayout(tablePage);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    tableColumn->addWidget(detail);
    tableColumn->addWidget(handle);
    tableColumn->addWidget(tableView, 1);
    panes->addWidget(tablePage);
    panes->addWidget(rawView);
    emptyLabel = new QLabel;
    emptyLabel->setAlignment(Qt::AlignCenter);
    // Lets clicks and wheel turns reach the pane below the message.
    emptyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The empty message lies over the pane, in the same cell.
    auto* paneBox = new QGridLayout;
    paneBox->setContentsMargins(14, 8, 14, 8);
    paneBox->addWidget(panes, 0, 0);
    paneBox->addWidget(emptyLabel, 0, 0);
    panes->setMinimumHeight(346);
    rawFind = new LogFindBar(*rawView);
    column->addWidget(rawFind);
    column->addLayout(paneBox, 1);
    auto* find = new QShortcut(QKeySequence::Find, this);
    // The shortcut works while focus is on the screen or one of its children, and opens the bar
    // only in raw mode, since the bar searches the raw text.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (vm->viewMode() == LogViewMode::raw)
            rawFind->open();
    });

    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);

    connect(vm, &LogsScreenVM::logChanged, this, &LogsScreen::showLog);
    connect(vm, &LogsScreenVM::lastErrorChanged, this, &LogsScreen::showError);
    connect(vm, &LogsScreenVM::isLoadingChanged, this, [this] { reloadButton->setEnabled(!vm->isLoading()); });
    connect(vm, &LogsScreenVM::viewModeChanged, this, &LogsScreen::showLog);
    // Both changes go through the refresh key, so one handler restarts the fetching whichever of
    // them changed.
    connect(vm, &LogsScreenVM::linesChanged, vm, &LogsScreenVM::bumpRefreshKey);
    connect(vm, &LogsScreenVM::selectedFileChanged, vm, &LogsScreenVM::bumpRefreshKey);
    connect(vm, &LogsScreenVM::refreshKeyChanged, this, [this] {
        // While hidden nothing is started here; showEvent() starts the view model with the values
        // that hold by then.
        if (isVisible())
            vm->start(&this->services.client());
    });
    // Must come after setModel(), which gives the list a new selection model. An invalid index is
    // ignored, so the list losing its current row does not erase the selected id.
    connect(tableView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid())
            vm->setSelectedRowID(rowModel->rowAt(index.row()).id());
    });
    // The style sheets hold colours as text, so a new theme takes effect only when showLog()
    // writes them again.
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &LogsScreen::showLog);
    connect(vm, &LogsScreenVM::selectedRowIDChanged, this, &LogsScreen::showDetail);
    connect(handle, &LogSplitHandle::heightChanged, this, &LogsScreen::sizeDetail);
    showLog();
}

LogsScreen::~LogsScreen()
{
    // The view model is a child of this widget and is deleted by the base class destructor, so it
    // is still alive here.
    vm->stop();
}

QWidget* LogsScreen::makeHeaderActions()
{
    auto* actions = new QWidget;
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new Popup(vm->lines(), QStringLiteral("logs.lines"), lineOptions(),
                              [this](const QVariant& value) { vm->setLines(value.toLongLong()); }, 130));
    reloadButton = new QToolButton;
    reloadButton->setObjectName(QStringLiteral("reloadButton"));
    reloadButton->setAutoRaise(true);
    reloadButton->setIcon(SymbolIcon::pixmap(QStringLiteral("arrow.clockwise"), 14, vornTheme().textSecondary, 2));
    reloadButton->setToolTip(localized("logs.reload", "Reload", "Fetches the log now"));
    // Fetches at once, outside the polling rhythm. The button is disabled for as long as the view
    // model reports that it is loading.
    connect(reloadButton, &QToolButton::clicked, this, [this] { vm->tick(); });
    line->addWidget(reloadButton);
    copyButton = new VORNButton(localized("common.copy", "Copy", "Copies to the clipboard"),
                                {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                                [this] { vm->copyToPasteboard(); });
    line->addWidget(copyButton);
    return actions;
}

QWidget* LogsScreen::makeControls()
{
    auto* group = new ListGroup;
    auto* filePicker = new Popup(vm->selectedFile(), QStringLiteral("logs.row.file.label"), fileOptions(*vm),
                                 [this](const QVariant& value) { vm->setSelectedFile(value.toString()); }, 220);
    fileRow = new Row(localized("logs.row.file.label", "Log file", "Which log file is shown"), std::nullopt,
                      std::nullopt, false, filePicker);
    group->addRow(fileRow);
    connect(vm, &LogsScreenVM::availableFilesChanged, filePicker, [this, filePicker] {
        // The items are replaced first and the selection set afterwards, so that it can match an
        // item of the new list.
        filePicker->clear();
        for (const PopupOption& option : fileOptions(*vm))
            filePicker->addItem(option.label, option.value);
        filePicker->setSelection(vm->selectedFile());
        // With one file or none there is nothing to choose, so the row stays hidden; two files
        // make it appear.
        fileRow->setVisible(vm->availableFiles().size() >= 2);
    });
    connect(vm, &LogsScreenVM::selectedFileChanged, filePicker, [this, filePicker] {
        filePicker->setSelection(vm->selectedFile());
    });
    fileRow->setVisible(false);

    auto* view = new Segmented(int(vm->viewMode()), QStringLiteral("logs.row.view.label"),
                               {{int(LogViewMode::table), localized("logs.view.table", "Table", "Log view")},
                                {int(LogViewMode::raw), localized("logs.view.raw", "Raw", "Log view")}},
                               [this](const QVariant& value) { vm->setViewMode(LogViewMode(value.toInt())); });
    view->setFixedWidth(160);
    // Also moves the control when the mode changes by some other way than a click on it.
    connect(vm, &LogsScreenVM::viewModeChanged, view, [this, view] { view->setSelection(int(vm->viewMode())); });
    group->addRow(new Row(localized("logs.row.view.label", "View", "How the log is shown"), std::nullopt,
                          std::nullopt, false, view));

    auto* level = new Segmented(int(vm->minLevel()), QStringLiteral("logs.row.level.label"), levelOptions(),
                                [this](const QVariant& value) { vm->setMinLevel(LogLevel(value.toInt())); });
    connect(vm, &LogsScreenVM::minLevelChanged, level, [this, level] { level->setSelection(int(vm->minLevel())); });
    level->setToolTip(localized("logs.row.level.help",
                                "Filters this view only. It does not change the level the log file saves.",
                                "Tooltip of the minimum level control"));
    group->addRow(new Row(localized("logs.row.level.label", "Minimum level", "Lowest level shown"), std::nullopt,
                          std::nullopt, false, level));

    auto* follow = new RowSwitch(vm->autoScroll(), [this](bool on) { vm->setAutoScroll(on); });
    connect(vm, &LogsScreenVM::autoScrollChanged, follow, [this, follow] { follow->setOn(vm->autoScroll()); });
    group->addRow(new Row(localized("logs.row.autoscroll.label", "Auto-scroll", "Follow the newest line"),
                          std::nullopt, std::nullopt, true, follow));
    return group;
}

// Refreshes everything that depends on the log, the view mode or the theme. It runs for each of
// those signals and so has to be repeatable without disturbing what the user sees.
void LogsScreen::showLog()
{
    subtitle->setText(vm->subtitle());
    subtitle->setVisible(!vm->subtitle().isEmpty());
    copyButton->setEnabled(!vm->logText().isEmpty());
    const bool raw = vm->viewMode() == LogViewMode::raw;
    panes->setCurrentIndex(raw ? 1 : 0);
    // The find bar belongs to the raw text and would otherwise stay open above the table.
    if (!raw && rawFind->isVisible())
        rawFind->close();
    stylePane(panes);
    // Setting the text resets the cursor, the selection and the scroll position, so an unchanged
    // log leaves the pane alone.
    if (rawView->toPlainText() != vm->rawText())
        rawView->setPlainText(vm->rawText());
    // Emptiness is judged for the view on display: the raw text in one mode, the table's rows in
    // the other.
    const bool empty = raw ? vm->rawText().isEmpty() : vm->rows().isEmpty();
    emptyLabel->setText(vm->emptyMessage());
    emptyLabel->setStyleSheet(QStringLiteral("border: none; background: transparent; color: %1;")
                                  .arg(vornTheme().textSecondary.name(QColor::HexArgb)));
    emptyLabel->setVisible(empty);
    emptyLabel->raise();
    // Looks the entry up by id, since its row number can shift as lines come and go. For example,
    // an entry at row 40 may be at row 35 after the next fetch.
    if (vm->selectedRowID()) {
        for (int row = 0; row < rowModel->rowCount(); ++row) {
            if (rowModel->rowAt(row).id() == *vm->selectedRowID())
                tableView->setCurrentIndex(rowModel->index(row));
        }
    }
    // Tail following comes last because making a row current can itself scroll the list.
    showDetail();
    followTail();
}

// The card shows while the selection names a row of the list.
void LogsScreen::showDetail()
{
    const LogRow* selected = nullptr;
    if (const auto id = vm->selectedRowID()) {
        const auto found = std::find_if(vm->rows().begin(), vm->rows().end(),
                                        [&](const LogRow& row) { return row.id() == *id; });
        selected = found == vm->rows().end() ? nullptr : &*found;
    }
    // An id that no longer names a row hides the card and clears the list's current index, but the
    // id stays in the view model. If the row returns, for instance after a filter change,
    // showLog() selects it again.
    if (selected)
        detail->setRow(*selected);
    else
        tableView->setCurrentIndex(QModelIndex());
    detail->setVisible(selected);
    handle->setVisible(selected);
    sizeDetail();
}

void LogsScreen::sizeDetail()
{
    // The handle works out the card's height from the height of the whole page; the result is
    // rounded because widget heights are whole pixels.
    detail->setFixedHeight(qRound(handle->cardHeight(tablePage->height())));
}

void LogsScreen::followTail()
{
    // Off means the scroll positions are left as they are. On moves both views to the end,
    // including the hidden one, so switching views lands on the newest line.
    if (!vm->autoScroll())
        return;
    tableView->scrollToBottom();
    rawView->verticalScrollBar()->setValue(rawView->verticalScrollBar()->maximum());
}

void LogsScreen::showError()
{
    // The bar is replaced rather than updated. Clearing the pointer keeps a later call from
    // touching a bar already due for deletion.
    if (footer) {
        footerSlot->removeWidget(footer);
        footer->deleteLater();
        footer = nullptr;
    }
    if (vm->lastError()) {
        footer = new FooterBar(std::nullopt, vm->lastError(), {});
        footerSlot->addWidget(footer);
    }
}

void LogsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    vm->start(&services.client());
}

void LogsScreen::hideEvent(QHideEvent* event)
{
    // Stops the polling while nobody can see the log; the next showEvent() starts it again.
    QWidget::hideEvent(event);
    vm->stop();
}
