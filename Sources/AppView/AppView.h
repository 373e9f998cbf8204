#pragma once

#include "AppView/AppViewVM.h"
#include "AppView/UpdateConfirmationSheet.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppServices;
class QAction;
class ContentScaffold;
class QLineEdit;
class QStackedWidget;
class SettingsSearchResults;
class SettingsSidebar;

// The main window: the search field over the sidebar (or the search results) on
// the left, the selected section's screen in the content scaffold on the right,
// and the update confirmation sheet when the update controller offers one.
// 920 points wide, at least 600 high. All decisions are the view model's.
class AppView : public QWidget {
    Q_OBJECT
public:
    explicit AppView(AppServices& services, QWidget* parent = nullptr);

    AppViewVM& viewModel() { return vm; }
    QLineEdit* searchField() const { return search; }
    SettingsSidebar* sidebar() const { return sections; }
    SettingsSearchResults* searchResults() const { return results; }
    ContentScaffold* scaffold() const { return content; }
    UpdateConfirmationSheet* sheet() const { return presentedSheet; }
    // Runs `leave` now (true) unless the shown screen holds it back to ask; it may run it later.
    bool leaveScreenThen(const std::function<void()>& leave);

signals:
    // The user closed the window and its screen let it go: nothing it shows is held unsaved.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* leftColumn();
    void showScreen();
    void showTitles();
    void showSearch();
    void showSheet();
    void serveAnchor();
    void selectSection(AppSection section);

    AppViewVM vm;
    QLineEdit* search = nullptr;
    QAction* searchIcon = nullptr;
    QStackedWidget* leftStack = nullptr;
    SettingsSidebar* sections = nullptr;
    SettingsSearchResults* results = nullptr;
    ContentScaffold* content = nullptr;
    QPointer<UpdateConfirmationSheet> presentedSheet;
    bool started = false;
};
