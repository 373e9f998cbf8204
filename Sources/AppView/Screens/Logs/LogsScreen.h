#pragma once

#include "AppView/Utils/LogRecords/LogLevel.h"

#include <QWidget>

#include <optional>
#include <utility>

class AppServices;
class LogDetailCard;
class LogFindBar;
class LogSplitHandle;
class LogsScreenVM;
class LogRowModel;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class ThemeText;
class VORNButton;
class QToolButton;
class QLabel;

// The Logs section: the server's log, polled while the screen is shown, as a
// table of entries or as raw text, filtered by a minimum level. Owns a fresh
// view model for every visit.
class LogsScreen : public QWidget {
    Q_OBJECT

public:
    explicit LogsScreen(AppServices& services, QWidget* parent = nullptr);
    ~LogsScreen() override;

    LogsScreenVM& viewModel() const { return *vm; }
    QListView* table() const { return tableView; }
    QPlainTextEdit* rawPane() const { return rawView; }
    LogFindBar* findBar() const { return rawFind; }
    LogDetailCard* detailCard() const { return detail; }
    LogSplitHandle* splitHandle() const { return handle; }
    // The empty-state text of the view shown.
    QLabel* emptyState() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Escape closes the detail card from wherever focus is in the screen.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeTablePage();
    QWidget* makeRawPage();
    QWidget* makeControls();
    QWidget* makeHeaderActions();
    void showFileRow();
    void closeFileRowOnceThePointerMoves();
    void keepFileRowRoom(bool keep);
    bool pointerOverControls() const;
    void stylePanes();
    void showLog();
    void showError();
    void showEmptyStates();
    void showRawText();
    void slideRawText();
    void rebuildRawText(bool keepPlace, std::optional<bool> toEnd);
    void appendRawSlice();
    void scrollRawToEdge(bool end);
    // A spot of the raw text: a line of the log file and a column in it.
    struct RawSpot {
        qint64 fileLine = 0;
        int column = 0;
    };
    struct RawPlace {
        qint64 topFileLine = 0;  // the line of the file in the top block
        int topLineInBlock = 0;  // the wrapped line of the top block at the top edge
        std::optional<std::pair<RawSpot, RawSpot>> selection;  // anchor, position
    };
    RawPlace rawPlace() const;
    void restoreRawPlace(const RawPlace& place);
    qint64 fileLineOf(int block) const;
    // The block showing a file line; with `orNext`, the first later one when it is gone.
    int blockOf(qint64 fileLine, bool orNext) const;
    void rememberTopRow();
    enum class TableMove { keepTopRow, toBottom, toTop };
    void scrollTable();
    void moveTable(TableMove move, std::optional<qint64> anchor, int offset);
    void showDetail();
    void sizeDetail();

    AppServices& services;
    LogsScreenVM* vm;
    LogRowModel* rowModel;
    QWidget* sectionHeader = nullptr;
    ThemeText* subtitle = nullptr;
    VORNButton* copyButton = nullptr;
    QToolButton* reloadButton = nullptr;
    QWidget* fileRow = nullptr;
    QTimer* fileRowWait = nullptr;
    QPoint restingAt;  // where the pointer rests while the file row's room waits for it to move
    QStackedWidget* panes = nullptr;
    QListView* tableView = nullptr;
    QPlainTextEdit* rawView = nullptr;
    LogFindBar* rawFind = nullptr;
    QWidget* tablePage = nullptr;
    LogDetailCard* detail = nullptr;
    LogSplitHandle* handle = nullptr;
    QStackedWidget* listStack = nullptr;
    QLabel* tableEmpty = nullptr;
    QLabel* rawEmpty = nullptr;
    QString rawEdgeKey;
    QList<qint64> rawShownLines;  // the file line of each block of the raw pane
    quint64 rawShownRevision = 0;  // the view model's raw text the pane shows
    // A rebuild of the raw text in slices, under way while `rawBuild` is set.
    struct RawBuild {
        quint64 revision = 0;
        qsizetype offset = 0;  // how much of the text is in the pane
        std::optional<RawPlace> place;  // the reading place to restore at the end
        std::optional<bool> toEnd;      // else the edge to move to at the end
    };
    std::optional<RawBuild> rawBuild;
    bool rawAtEnd = false;
    std::optional<qint64> topRowID;
    int topRowOffset = 0;  // the top row's top edge, at or above the list's
    bool tableAtEnd = false;
    bool tableMovePending = false;
    std::optional<qint64> shownLastRowID;
    LogLevel shownLevel = LogLevel::trace;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
};
