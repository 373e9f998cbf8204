#include "AppView/Screens/Logs/LogsScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Logs/LogColumnHeader.h"
#include "AppView/Screens/Logs/LogDetailCard.h"
#include "AppView/Screens/Logs/LogFindBar.h"
#include "AppView/Screens/Logs/LogSplitHandle.h"
#include "AppView/Screens/Logs/LogRowDelegate.h"
#include "AppView/Screens/Logs/LogRowModel.h"
#include "Widgets/ThinScrollBars.h"
#include "AppView/ViewModels/Logs/LogsScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/HairlineCard.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Low enough for the whole screen, its banner's room included, to fit the smallest window.
constexpr int minimumPaneHeight = 120;

QList<PopupOption> lineOptions()
{
    return {{qint64(100), localized("logs.lines.100", "Last 100", "Lines fetched from the log")},
            {qint64(500), localized("logs.lines.500", "Last 500", "Lines fetched from the log")},
            {qint64(1000), localized("logs.lines.1000", "Last 1,000", "Lines fetched from the log")},
            {qint64(5000), localized("logs.lines.5000", "Last 5,000", "Lines fetched from the log")},
            {qint64(20000), localized("logs.lines.20000", "Last 20,000", "Lines fetched from the log")}};
}

QList<PopupOption> levelOptions()
{
    QList<PopupOption> options;
    for (LogLevel level : LogLevels::allCases)
        options.append({int(level), LogLevels::rawValue(level)});
    return options;
}

QList<PopupOption> fileOptions(const LogsScreenVM& vm)
{
    QList<PopupOption> options;
    for (const LogFileOption& option : vm.fileOptions())
        options.append({option.value, option.label});
    return options;
}

// The views inside a pane draw no background: the pane does.
void styleInPane(QWidget* view)
{
    view->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;")
                            .arg(vornTheme().text.name(QColor::HexArgb)));
}

QLabel* emptyStateLabel(Qt::Alignment alignment)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(themeFont(13));
    label->setAlignment(alignment);
    label->setContentsMargins(0, 36, 0, 36);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}

LogsScreen::LogsScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new LogsScreenVM(LogsScreenVM::defaultPollPeriod, this, &services.logsErrors()))
    , rowModel(new LogRowModel(*vm, this))
{
    setObjectName(QStringLiteral("logs-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    auto* header = new SectionHeader(localized("logs.section.title", "Server Logs", "Title of the Logs screen"),
                                     QStringLiteral(" "), makeHeaderActions());
    // The header builds its subtitle line only for a non-empty text; it is filled once the log arrives,
    // and keeps its line while it is empty (a file being fetched), so the controls stay put.
    sectionHeader = header;
    subtitle = header->subtitleText();
    header->titleText()->setLines(ThemeText::Lines::single);
    subtitle->setLines(ThemeText::Lines::single);
    column->addWidget(header);
    column->addWidget(makeControls());

    panes = new QStackedWidget;
    panes->addWidget(makeTablePage());
    panes->addWidget(makeRawPage());
    auto* paneBox = new QVBoxLayout;
    paneBox->setContentsMargins(14, 8, 14, 8);
    paneBox->addWidget(panes);
    panes->setMinimumHeight(minimumPaneHeight);
    rawFind = new LogFindBar(*rawView);
    column->addWidget(rawFind);
    column->addLayout(paneBox, 1);
    auto* find = new QShortcut(QKeySequence::Find, this);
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
    connect(vm, &LogsScreenVM::isLoadingChanged, this, [this] {
        reloadButton->setEnabled(!vm->isLoading());
        showEmptyStates();
    });
    connect(vm, &LogsScreenVM::viewModeChanged, this, &LogsScreen::showLog);
    connect(vm, &LogsScreenVM::linesChanged, vm, &LogsScreenVM::bumpRefreshKey);
    connect(vm, &LogsScreenVM::selectedFileChanged, vm, &LogsScreenVM::bumpRefreshKey);
    connect(vm, &LogsScreenVM::refreshKeyChanged, this, [this] {
        if (isVisible())
            vm->start(&this->services.client());
    });
    // A click selects a row, or clears the selection when it is the selected one.
    connect(tableView, &QListView::clicked, this, [this](const QModelIndex& index) {
        const qint64 id = rowModel->rowAt(index.row()).id();
        vm->setSelectedRowID(vm->selectedRowID() == id ? std::nullopt : std::optional(id));
    });
    // While rows change the view's rows and the view model's differ.
    const auto rowsChanging = [this] { tableMovePending = true; };
    connect(rowModel, &QAbstractItemModel::modelAboutToBeReset, this, rowsChanging);
    connect(rowModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, rowsChanging);
    connect(rowModel, &QAbstractItemModel::rowsAboutToBeInserted, this, rowsChanging);
    connect(tableView->verticalScrollBar(), &QScrollBar::valueChanged, this, &LogsScreen::rememberTopRow);
    // While following, the end stays in view as the list is laid out and changes size.
    connect(tableView->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (tableAtEnd && vm->autoScroll() && !tableMovePending)
            tableView->scrollToBottom();
    });
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, [this] {
        stylePanes();
        showLog();
    });
    connect(vm, &LogsScreenVM::selectedRowIDChanged, this, &LogsScreen::showDetail);
    connect(vm, &LogsScreenVM::selectedRowIDChanged, tableView->viewport(), qOverload<>(&QWidget::update));
    connect(handle, &LogSplitHandle::heightChanged, this, &LogsScreen::sizeDetail);
    showLog();
}

LogsScreen::~LogsScreen()
{
    vm->stop();
}

QWidget* LogsScreen::makeTablePage()
{
    tableView = new QListView;
    tableView->setModel(rowModel);
    tableView->setItemDelegate(new LogRowDelegate(*rowModel, tableView));
    // A memory-guard row whose figures do not fit beside its message is taller,
    // so the rows are laid out again whenever the width changes.
    tableView->setResizeMode(QListView::Adjust);
    tableView->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on a row brings the keyboard into the screen, so Escape reaches it.
    tableView->setFocusPolicy(Qt::ClickFocus);
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    styleInPane(tableView);
    useThinScrollBars(tableView);
    tableEmpty = emptyStateLabel(Qt::AlignHCenter | Qt::AlignTop);
    // The list may be as low as its header and one row (a banner takes the room): the
    // empty state is cut at the pane's foot rather than hold the pane taller.
    tableEmpty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    tableView->setMinimumHeight(LogRowDelegate::rowHeight);
    listStack = new QStackedWidget;
    listStack->addWidget(tableView);
    listStack->addWidget(tableEmpty);

    auto* listPane = new HairlineCard(themeColor(&VORNTheme::codeBg), themeColor(&VORNTheme::groupBorder));
    auto* listColumn = new QVBoxLayout(listPane);
    // The bottom margin keeps the last row inside the rounded corners.
    listColumn->setContentsMargins(0, 0, 0, 4);
    listColumn->setSpacing(0);
    auto* columnHeader = new LogColumnHeader;
    listColumn->addWidget(columnHeader);
    listColumn->addWidget(listStack, 1);
    const int leastList = columnHeader->sizeHint().height() + LogRowDelegate::rowHeight + listColumn->contentsMargins().bottom();
    listPane->setMinimumHeight(leastList);

    // The table page stacks the selected entry's card, its handle and the list.
    auto* page = new QWidget;
    tablePage = page;
    detail = new LogDetailCard([this](AppSection section) { this->services.setRequestedSection(section); },
                               [this] { vm->setSelectedRowID(std::nullopt); });
    handle = new LogSplitHandle(page);
    handle->setLeastListHeight(leastList);
    auto* tableColumn = new QVBoxLayout(page);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    tableColumn->addWidget(detail);
    tableColumn->addWidget(handle);
    tableColumn->addWidget(listPane, 1);
    return page;
}

QWidget* LogsScreen::makeRawPage()
{
    rawView = new QPlainTextEdit;
    rawView->setReadOnly(true);
    rawView->setUndoRedoEnabled(false);
    rawView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    rawView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rawView->setFont(themeFont(12, QFont::Normal, true));
    rawView->setFrameShape(QFrame::NoFrame);
    // 12 points left and right, 10 above and below.
    rawView->document()->setDocumentMargin(10);
    rawView->setContentsMargins(2, 0, 2, 0);
    styleInPane(rawView);
    useThinScrollBars(rawView);
    // While following, the end stays in view as wrapped lines are laid out
    // and the pane changes size.
    QScrollBar* bar = rawView->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar] { rawAtEnd = bar->value() == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        if (rawAtEnd && vm->autoScroll())
            bar->setValue(bar->maximum());
    });
    rawEmpty = emptyStateLabel(Qt::AlignCenter);
    auto* pane = new HairlineCard(themeColor(&VORNTheme::codeBg), themeColor(&VORNTheme::groupBorder));
    auto* stack = new QGridLayout(pane);
    // The scroll bar stays clear of the rounded corners.
    stack->setContentsMargins(0, 4, 2, 4);
    stack->addWidget(rawView, 0, 0);
    stack->addWidget(rawEmpty, 0, 0);
    return pane;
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
    connect(reloadButton, &QToolButton::clicked, this, [this] { vm->reload(); });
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
        filePicker->setOptions(fileOptions(*vm), vm->selectedFile());
        showFileRow();
    });
    connect(vm, &LogsScreenVM::selectedFileChanged, filePicker, [this, filePicker] {
        filePicker->setSelection(vm->selectedFile());
    });
    fileRow->setVisible(false);
    fileRowWait = new QTimer(this);
    fileRowWait->setInterval(100);
    connect(fileRowWait, &QTimer::timeout, this, &LogsScreen::closeFileRowOnceThePointerMoves);

    auto* view = new Segmented(int(vm->viewMode()), QStringLiteral("logs.row.view.label"),
                               {{int(LogViewMode::table), localized("logs.view.table", "Table", "Log view")},
                                {int(LogViewMode::raw), localized("logs.view.raw", "Raw", "Log view")}},
                               [this](const QVariant& value) { vm->setViewMode(LogViewMode(value.toInt())); });
    view->setFixedWidth(160);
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

// The file row comes as soon as a second file is reported. It goes when
// there is one file again, but not from under a pointer resting on the
// controls below it, which would move up under it: its room stays blank
// until the pointer moves.
void LogsScreen::showFileRow()
{
    if (vm->availableFiles().size() >= 2) {
        fileRowWait->stop();
        keepFileRowRoom(false);
        fileRow->show();
        return;
    }
    if (fileRowWait->isActive())
        return;
    if (!fileRow->isHidden() && pointerOverControls()) {
        restingAt = QCursor::pos();
        keepFileRowRoom(true);
        fileRowWait->start();
    }
    fileRow->hide();
}

void LogsScreen::closeFileRowOnceThePointerMoves()
{
    if (QCursor::pos() == restingAt && pointerOverControls())
        return;
    fileRowWait->stop();
    keepFileRowRoom(false);
}

void LogsScreen::keepFileRowRoom(bool keep)
{
    QSizePolicy policy = fileRow->sizePolicy();
    policy.setRetainSizeWhenHidden(keep);
    fileRow->setSizePolicy(policy);
}

// Below the header: the controls and the pane, which a row coming or going moves.
bool LogsScreen::pointerOverControls() const
{
    const QPoint at = mapFromGlobal(QCursor::pos());
    return isVisible() && rect().contains(at) && at.y() > sectionHeader->geometry().bottom();
}

// Only when the theme changes: a style sheet set again costs every poll a
// restyle of the views.
void LogsScreen::stylePanes()
{
    styleInPane(tableView);
    styleInPane(rawView);
}

void LogsScreen::showLog()
{
    subtitle->setText(vm->subtitle());
    copyButton->setEnabled(!vm->logText().isEmpty());
    const bool raw = vm->viewMode() == LogViewMode::raw;
    panes->setCurrentIndex(raw ? 1 : 0);
    if (!raw && rawFind->isVisible())
        rawFind->close();
    showEmptyStates();
    showRawText();
    showDetail();
    scrollTable();
}

// Nothing while a fetch is under way, the view model's message after it.
void LogsScreen::showEmptyStates()
{
    const QString style = QStringLiteral("background: transparent; border: none; color: %1;")
                              .arg(vornTheme().textTertiary.name(QColor::HexArgb));
    for (QLabel* label : {tableEmpty, rawEmpty}) {
        label->setText(vm->isLoading() ? QString() : vm->emptyMessage());
        label->setStyleSheet(style);
    }
    listStack->setCurrentWidget(vm->rows().isEmpty() ? static_cast<QWidget*>(tableEmpty) : tableView);
    rawEmpty->setVisible(vm->rawText().isEmpty() && !vm->isLoading());
}

// A poll that slides the tail edits the pane: the lines that left the top
// are removed and the new ones appended, so the pane lays out only what
// changed. New text lands at the end while following; a new level (the edge
// key) starts at the end or at the top. Otherwise the reader keeps their
// place: the tail slides as the log grows, so the line at the top edge and the
// find selection follow their lines in the file. Lines are told apart by their
// number in the file, not their text: a log repeats itself. Text the pane
// cannot slide to (a new level or file) is rebuilt in slices.
void LogsScreen::showRawText()
{
    const QString edgeKey = LogLevels::rawValue(vm->minLevel());
    const bool sameEdge = edgeKey == rawEdgeKey;
    rawEdgeKey = edgeKey;
    const bool follow = vm->autoScroll();
    const bool keepPlace = !follow && sameEdge;
    // A rebuild of this very text goes on, unless the edge to end at changed.
    if (rawBuild && rawBuild->revision == vm->rawRevision() && sameEdge)
        return;
    if (!rawBuild && vm->rawRevision() == rawShownRevision) {
        if (!sameEdge)
            scrollRawToEdge(follow);
        return;
    }
    if (rawBuild || vm->rawRevision() != rawShownRevision + 1 || vm->rawSlide().rebuilt) {
        rebuildRawText(keepPlace, keepPlace ? std::nullopt : std::optional(follow));
        return;
    }
    const std::optional<RawPlace> place = keepPlace ? std::optional(rawPlace()) : std::nullopt;
    slideRawText();
    rawShownLines = vm->rawLineNumbers();
    rawShownRevision = vm->rawRevision();
    if (place)
        restoreRawPlace(*place);
    else if (follow)
        scrollRawToEdge(true);
}

void LogsScreen::slideRawText()
{
    const LogSlide& slide = vm->rawSlide();
    QTextDocument* document = rawView->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    if (slide.droppedAtTop > 0) {
        cursor.setPosition(document->findBlockByNumber(int(slide.droppedAtTop)).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    const QTextBlock lastKept = document->findBlockByNumber(int(slide.kept - 1));
    cursor.setPosition(lastKept.position() + lastKept.length() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (vm->rawTailStart() >= 0)
        cursor.insertText(u'\n' + QStringView(vm->rawText()).mid(vm->rawTailStart()).toString());
    cursor.endEditBlock();
}

// A rebuild under way when the text changes again starts over, keeping the
// place it was to restore.
void LogsScreen::rebuildRawText(bool keepPlace, std::optional<bool> toEnd)
{
    std::optional<RawPlace> place;
    if (keepPlace)
        place = rawBuild ? rawBuild->place : std::optional(rawPlace());
    rawBuild = RawBuild{vm->rawRevision(), 0, place, place ? std::nullopt : toEnd};
    rawView->setPlainText(QString());
    rawShownLines = vm->rawLineNumbers();
    appendRawSlice();
}

// About as many lines as the pane takes in well within a frame.
void LogsScreen::appendRawSlice()
{
    constexpr int sliceLines = 2000;
    if (!rawBuild)
        return;
    const QString& text = vm->rawText();
    qsizetype end = rawBuild->offset;
    for (int line = 0; line < sliceLines && end < text.size(); ++line) {
        const qsizetype feed = text.indexOf(u'\n', end);
        end = feed < 0 ? text.size() : feed + 1;
    }
    if (end > rawBuild->offset) {
        QTextCursor cursor(rawView->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringView(text).mid(rawBuild->offset, end - rawBuild->offset).toString());
    }
    rawBuild->offset = end;
    if (end < text.size()) {
        const quint64 revision = rawBuild->revision;
        QTimer::singleShot(0, this, [this, revision] {
            if (rawBuild && rawBuild->revision == revision)
                appendRawSlice();
        });
        return;
    }
    const RawBuild done = *rawBuild;
    rawBuild.reset();
    rawShownRevision = done.revision;
    if (done.place)
        restoreRawPlace(*done.place);
    else if (done.toEnd)
        scrollRawToEdge(*done.toEnd);
}

void LogsScreen::scrollRawToEdge(bool end)
{
    QPointer<QPlainTextEdit> view = rawView;
    QTimer::singleShot(0, this, [view, end] {
        if (view)
            view->verticalScrollBar()->setValue(end ? view->verticalScrollBar()->maximum() : 0);
    });
}

qint64 LogsScreen::fileLineOf(int block) const
{
    return LogsScreenVM::rawFileLine(rawShownLines, block);
}

int LogsScreen::blockOf(qint64 fileLine, bool orNext) const
{
    const auto found = std::lower_bound(rawShownLines.begin(), rawShownLines.end(), fileLine);
    const int block = int(found - rawShownLines.begin());
    if (found != rawShownLines.end())
        return *found == fileLine || orNext ? block : -1;
    const int after = block + int(fileLine - fileLineOf(block));
    return after < rawView->document()->blockCount() ? after : -1;
}

LogsScreen::RawPlace LogsScreen::rawPlace() const
{
    RawPlace place;
    // The scroll value counts wrapped lines; the pane maps it to its top block
    // and a line inside it the same way.
    const QTextDocument* document = rawView->document();
    const int value = rawView->verticalScrollBar()->value();
    const QTextBlock top = document->findBlockByLineNumber(value);
    place.topFileLine = fileLineOf(top.blockNumber());
    place.topLineInBlock = top.isValid() ? value - top.firstLineNumber() : 0;
    const QTextCursor selection = rawView->textCursor();
    if (selection.hasSelection()) {
        const auto spot = [this, document](int position) {
            const QTextBlock block = document->findBlock(position);
            return RawSpot{fileLineOf(block.blockNumber()), position - block.position()};
        };
        place.selection = std::pair(spot(selection.anchor()), spot(selection.position()));
    }
    return place;
}

void LogsScreen::restoreRawPlace(const RawPlace& place)
{
    QTextDocument* document = rawView->document();
    // The position in the new text of a spot of the old one, when its line is still there.
    const auto moved = [this, document](const RawSpot& spot) -> std::optional<int> {
        const QTextBlock block = document->findBlockByNumber(blockOf(spot.fileLine, false));
        if (!block.isValid() || spot.column > block.length() - 1)
            return std::nullopt;
        return block.position() + spot.column;
    };
    if (place.selection) {
        const auto anchor = moved(place.selection->first);
        const auto position = moved(place.selection->second);
        if (anchor && position) {
            QTextCursor cursor(document);
            cursor.setPosition(*anchor);
            cursor.setPosition(*position, QTextCursor::KeepAnchor);
            rawView->setTextCursor(cursor);
        }
    }
    // After the layout pass, when the wrapped lines are counted. A read line
    // that left the tail gives way to the first line after it.
    const int topBlock = std::max(0, blockOf(place.topFileLine, true));
    const int lineInBlock = fileLineOf(topBlock) == place.topFileLine ? place.topLineInBlock : 0;
    QPointer<QPlainTextEdit> view = rawView;
    QTimer::singleShot(0, this, [view, topBlock, lineInBlock] {
        if (!view)
            return;
        const QTextBlock block = view->document()->findBlockByNumber(topBlock);
        // The pane lays out only the blocks it shows, counting one line for
        // each other one: the top block's wrapped lines must be counted before
        // a line inside it can be scrolled to.
        if (block.isValid())
            view->document()->documentLayout()->blockBoundingRect(block);
        // After lines left above it, the pane may still hold its old top
        // block and line by number, and skips a move that names the same
        // ones: coming from the top it takes them anew.
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(0);
        bar->setValue(block.isValid() ? block.firstLineNumber() + lineInBlock : 0);
    });
}

// Follows the row at the top edge as the user scrolls; not while the rows are
// being replaced, when the view's rows and the view model's differ.
void LogsScreen::rememberTopRow()
{
    if (tableMovePending)
        return;
    const QModelIndex top = tableView->indexAt(QPoint(1, 1));
    topRowID = top.isValid() ? std::optional(rowModel->rowAt(top.row()).id()) : std::nullopt;
    topRowOffset = top.isValid() ? tableView->visualRect(top).top() : 0;
    const QScrollBar* bar = tableView->verticalScrollBar();
    tableAtEnd = bar->value() == bar->maximum();
}

// The list moves only to an edge: to the bottom while following, when the rows
// come on screen, the last row changes, the level changes or the list is at
// its end; to the top when
// not following, when the rows come on screen or the level changes. Otherwise
// the row at the top edge before a refresh stays there.
void LogsScreen::scrollTable()
{
    const bool listShown = vm->viewMode() == LogViewMode::table && !vm->rows().isEmpty();
    if (!listShown) {
        tableMovePending = false;
        shownLastRowID.reset();
        return;
    }
    const qint64 lastRowID = vm->rows().last().id();
    const bool cameOnScreen = !shownLastRowID;
    const bool levelChanged = shownLevel != vm->minLevel();
    const bool lastRowChanged = shownLastRowID != lastRowID;
    shownLastRowID = lastRowID;
    shownLevel = vm->minLevel();
    TableMove move = TableMove::keepTopRow;
    if (cameOnScreen || levelChanged)
        move = vm->autoScroll() ? TableMove::toBottom : TableMove::toTop;
    else if (vm->autoScroll() && (lastRowChanged || tableAtEnd))
        move = TableMove::toBottom;
    // After the layout pass, when the scroll range knows the new rows.
    tableMovePending = true;
    const std::optional<qint64> anchor = topRowID;
    const int offset = topRowOffset;
    QTimer::singleShot(0, tableView, [this, move, anchor, offset] { moveTable(move, anchor, offset); });
}

// `offset` is how far the top row started above the top edge: a row cut at the
// top stays cut by as much, so a refresh moves nothing by itself.
void LogsScreen::moveTable(TableMove move, std::optional<qint64> anchor, int offset)
{
    tableView->doItemsLayout();
    switch (move) {
    case TableMove::toBottom:
        tableView->scrollToBottom();
        break;
    case TableMove::toTop:
        tableView->scrollToTop();
        break;
    case TableMove::keepTopRow:
        if (const int row = anchor ? rowModel->rowOf(*anchor) : -1; row >= 0) {
            tableView->scrollTo(rowModel->index(row), QAbstractItemView::PositionAtTop);
            QScrollBar* bar = tableView->verticalScrollBar();
            bar->setValue(bar->value() - offset);
        }
        break;
    }
    tableMovePending = false;
    rememberTopRow();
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
    if (selected)
        detail->setRow(*selected);
    detail->setVisible(selected);
    handle->setVisible(selected);
    sizeDetail();
}

void LogsScreen::sizeDetail()
{
    detail->setFixedHeight(qRound(handle->cardHeight(tablePage->height())));
}

QLabel* LogsScreen::emptyState() const
{
    return vm->viewMode() == LogViewMode::raw ? rawEmpty : tableEmpty;
}

void LogsScreen::showError()
{
    if (footer) {
        footerSlot->removeWidget(footer);
        footer->deleteLater();
        footer = nullptr;
    }
    if (vm->lastError()) {
        auto* bar = new FooterBar(std::nullopt, vm->lastError(), {});
        bar->setDismiss([this] { vm->dismissError(); });
        footer = bar;
        footerSlot->addWidget(footer);
    }
}

void LogsScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && detail->isVisible()) {
        vm->setSelectedRowID(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void LogsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    vm->start(&services.client());
}

void LogsScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    vm->stop();
}
