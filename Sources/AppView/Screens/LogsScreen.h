#pragma once

#include <QWidget>

class AppServices;
class LogDetailCard;
class LogFindBar;
class LogSplitHandle;
class LogsScreenVM;
class LogRowModel;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeControls();
    QWidget* makeHeaderActions();
    void showLog();
    void showError();
    void followTail();
    void showDetail();
    void sizeDetail();

    AppServices& services;
    LogsScreenVM* vm;
    LogRowModel* rowModel;
    ThemeText* subtitle = nullptr;
    VORNButton* copyButton = nullptr;
    QToolButton* reloadButton = nullptr;
    QWidget* fileRow = nullptr;
    QStackedWidget* panes = nullptr;
    QListView* tableView = nullptr;
    QPlainTextEdit* rawView = nullptr;
    LogFindBar* rawFind = nullptr;
    QWidget* tablePage = nullptr;
    LogDetailCard* detail = nullptr;
    LogSplitHandle* handle = nullptr;
    QLabel* emptyLabel = nullptr;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
};
