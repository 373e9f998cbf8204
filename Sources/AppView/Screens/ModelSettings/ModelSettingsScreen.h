#pragma once

#include "AppView/ModelSettingsPage.h"
#include "AppView/Screens/Common/LeaveGuard.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppServices;
class ModelSettingsHeader;
class ModelSettingsScreenVM;
class ProfilesTab;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;
class SnapshotMenu;
class SnapshotPresentation;
class TextInput;
class TopPage;
class VORNButton;
class VORNClient;

// The frame of one model's settings: the back button and the settings-actions
// menu above the current page (from AppServices.modelDetailPage) in a column at
// most 720 wide, its own scroll view that starts at the top on every page, and
// the error line under it. It owns the view model, loads it on opening and
// reloads it, keeping unsaved edits, when the application becomes active again.
class ModelSettingsScreen : public QWidget, public LeaveGuard {
    Q_OBJECT
public:
    ModelSettingsScreen(AppServices& services, const QString& modelID, QWidget* parent = nullptr);
    ~ModelSettingsScreen() override;

    ModelSettingsScreenVM& viewModel() const { return *vm; }
    const QString& modelID() const { return shownModelID; }
    QWidget* page() const { return currentPage; }
    QScrollArea* scrollArea() const { return scroller; }
    VORNButton* backButton() const { return back; }
    // Leaving the screen (another section, closing, quitting) asks first, as Back does.
    bool holdsLeaving(std::function<void()> leave) override;
    // The question asked when leaving would drop refused edits unsaved, while it is open.
    QMessageBox* leaveQuestionBox() const;
    SnapshotMenu* snapshotMenu() const { return menu; }
    SnapshotPresentation* presentation() const { return presenter; }
    ModelSettingsHeader* header() const { return headerView; }
    TopPage* topPage() const { return top; }
    ProfilesTab* profilesTab() const { return profiles; }
    QString footerError() const;

    // Opens the server's cluster page in the browser, the address without the key.
    void openCluster();
    // How addresses reach the browser (a seam for tests).
    std::function<void(const QUrl&)> openURL;

public slots:
    // Another model's settings open in the same screen: a full load for it.
    void setModelID(const QString& modelID);
    void applicationStateDidChange(Qt::ApplicationState state);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showPage();
    void focusFirstControl();
    // Back: one page up, or out of the screen; asks first when a refused value keeps edits unsaved.
    void goBack();
    // Asks before `leave` when a refused value keeps edits unsaved; false when there is nothing to ask.
    bool askBeforeLeaving(const std::function<void()>& leave, bool staysOpen);
    TextInput* refusedInput() const;
    // Brings the field a check refused into view (on its page) with its message.
    void showRefusedField();
    void focusRefusedField();
    void bringRefusalIntoView();
    void showFooter();
    QWidget* makePage(const std::optional<ModelSettingsPage>& page);

    AppServices& services;
    std::shared_ptr<VORNClient> client;
    std::unique_ptr<ModelSettingsScreenVM> vm;
    QString shownModelID;
    VORNButton* back;
    SnapshotMenu* menu;
    SnapshotPresentation* presenter;
    QVBoxLayout* outer;
    QScrollArea* scroller = nullptr;
    QVBoxLayout* pageColumn = nullptr;
    QWidget* currentPage = nullptr;
    QWidget* footerHost = nullptr;
    ModelSettingsHeader* headerView = nullptr;
    TopPage* top = nullptr;
    ProfilesTab* profiles = nullptr;
    QPointer<QMessageBox> leaveQuestion;
};
