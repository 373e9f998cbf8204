#include "AppView/Screens/ModelSettings/ModelSettingsScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/PlaceholderScreen.h"
#include "AppView/Screens/ModelSettings/AccelerationPage.h"
#include "AppView/Screens/ModelSettings/AdvancedPage.h"
#include "AppView/Screens/ModelSettings/EnginePage.h"
#include "AppView/Screens/ModelSettings/ExperimentalSection.h"
#include "AppView/Screens/ModelSettings/MemorySavingSection.h"
#include "AppView/Screens/ModelSettings/ModelSettingsHeader.h"
#include "AppView/Screens/ModelSettings/ProfilesTab.h"
#include "AppView/Screens/ModelSettings/SnapshotMenu.h"
#include "AppView/Screens/ModelSettings/SnapshotPresentation.h"
#include "AppView/Screens/ModelSettings/TopPage.h"
#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Config/AppConfig.h"
#include "Net/VORNClient.h"
#include "Shared/Localized.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Welcome/WebAdminURL.h"
#include "Widgets/ThinScrollBars.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 720;

QString backText(const std::optional<ModelSettingsPage>& page)
{
    return page ? localized("settings.header.back_to_model", "Back to Model Settings", "Back from a settings sub-page")
                : localized("settings.header.back_to_models", "Back to Models", "Back to the model library");
}

// The body of a page whose settings are not part of this screen yet.
QWidget* unavailableBody()
{
    auto* host = new QWidget;
    auto* line = new QVBoxLayout(host);
    line->setContentsMargins(28, 12, 28, 12);
    line->addWidget(new ThemeText(PlaceholderScreen::message(), themeFont(12.5), themeColor(&VORNTheme::textSecondary)),
                    0, Qt::AlignHCenter);
    return host;
}

}

ModelSettingsScreen::ModelSettingsScreen(AppServices& services, const QString& modelID, QWidget* parent)
    : QWidget(parent)
    , openURL([](const QUrl& url) { QDesktopServices::openUrl(url); })
    , services(services)
    // The application's client, shared without being owned: the services outlive every screen.
    , client(std::shared_ptr<VORNClient>(), &services.client())
    , vm(std::make_unique<ModelSettingsScreenVM>())
    , shownModelID(modelID)
{
    setObjectName(QStringLiteral("model-settings-screen"));
    outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(14, 0, 14, 6);
    back = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::regular},
                          [this] { goBack(); });
    back->setObjectName(QStringLiteral("model-settings-back"));
    back->setSymbol(QStringLiteral("chevron.left"));
    toolbar->addWidget(back, 0, Qt::AlignVCenter);
    toolbar->addStretch(1);
    menu = new SnapshotMenu(*vm, client);
    toolbar->addWidget(menu, 0, Qt::AlignVCenter);
    outer->addLayout(toolbar);

    presenter = new SnapshotPresentation(*vm, client, this);

    connect(&services, &AppServices::modelDetailPageChanged, this, [this] {
        showPage();
        focusFirstControl();
    });
    connect(vm.get(), &ModelSettingsScreenVM::valueChanged, this, [this](ModelSettingsProperty property) {
        if (property == ModelSettingsProperty::lastError)
            showFooter();
        else if (property == ModelSettingsProperty::model && headerView)
            headerView->setModel(vm->model());
    });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &ModelSettingsScreen::applicationStateDidChange);
    showPage();
    vm->load(shownModelID, client, false);
}

ModelSettingsScreen::~ModelSettingsScreen()
{
    // Leaving the screen saves what waits; those writes outlive the screen.
    vm->savePendingEdits();
    // The sheets and pages go before the view model they read.
    delete presenter;
    presenter = nullptr;
    delete scroller;
    scroller = nullptr;
    delete menu;
    menu = nullptr;
    vm.release()->releaseWhenIdle();
}

void ModelSettingsScreen::hideEvent(QHideEvent* event)
{
    // The window hides (or the screen gives way to another): nothing typed waits for a timer.
    if (vm)
        vm->savePendingEdits();
    QWidget::hideEvent(event);
}

QString ModelSettingsScreen::footerError() const
{
    return vm->lastError().value_or(QString());
}

QMessageBox* ModelSettingsScreen::leaveQuestionBox() const
{
    return leaveQuestion;
}

void ModelSettingsScreen::goBack()
{
    // Read at the moment of the click: the page may have changed since the label was set.
    const bool fromSubPage = services.modelDetailPage().has_value();
    const auto leave = [this, fromSubPage] {
        if (fromSubPage)
            services.setModelDetailPage(std::nullopt);
        else
            services.setModelDetailID(std::nullopt);
    };
    if (!askBeforeLeaving(leave, fromSubPage))
        leave();
}

bool ModelSettingsScreen::holdsLeaving(std::function<void()> leave)
{
    // Closing or quitting keeps the screen; the stored values show again after a discard.
    return askBeforeLeaving(leave, true);
}

bool ModelSettingsScreen::askBeforeLeaving(const std::function<void()>& leave, bool staysOpen)
{
    if (leaveQuestion)
        return true;
    const std::optional<QString> refusal = vm->refusalOfUnsavedEdits();
    if (!refusal)
        return false;
    // A value the checks refuse keeps every other edit from being saved: the
    // user fixes it or gives the unsaved edits up, never loses them unasked.
    // A quit from the tray may come while the window is hidden: it shows first.
    if (!window()->isVisible())
        window()->show();
    showRefusedField();
    const DestructiveConfirmation question{
        localized("settings.leave.refused.title", "Some changes are not saved yet"),
        localized("settings.leave.refused.message", "%1\n\nFix this value to save your other changes, or discard them.")
            .arg(*refusal),
        localized("settings.leave.refused.discard", "Discard Changes"),
        localized("settings.leave.refused.keep", "Keep Editing")};
    leaveQuestion = question.open(this, [this, staysOpen, leave](bool discard) {
        if (!discard) {
            focusRefusedField();
            return;
        }
        vm->discardUnsavedEdits();
        if (staysOpen)
            vm->load(shownModelID, client, false);  // the pages show what is stored again
        // After the box's own signal: leaving may delete this screen and the box with it.
        QTimer::singleShot(0, this, leave);
    });
    return true;
}

TextInput* ModelSettingsScreen::refusedInput() const
{
    const QString& key = vm->refusedField();
    if (key.isEmpty() || !currentPage)
        return nullptr;
    for (TextInput* input : currentPage->findChildren<TextInput*>())
        if (input->fieldKey() == key && input->isVisibleTo(currentPage))
            return input;
    return nullptr;
}

void ModelSettingsScreen::showRefusedField()
{
    const auto open = [this](const std::optional<ModelSettingsPage>& page) {
        services.setModelDetailPage(page);
        vm->refusalOfUnsavedEdits();  // the page change took the message away
    };
    // A check that names no field stays on the page it was made on, its message in the footer.
    if (!vm->refusedField().isEmpty() && !refusedInput()) {
        const std::optional<ModelSettingsPage> start = services.modelDetailPage();
        const QList<std::optional<ModelSettingsPage>> pages{
            std::nullopt, ModelSettingsPage::acceleration, ModelSettingsPage::memory, ModelSettingsPage::experimental,
            ModelSettingsPage::advanced};
        for (const std::optional<ModelSettingsPage>& page : pages) {
            if (page == start)
                continue;
            open(page);
            if (refusedInput())
                break;
        }
        if (!refusedInput())
            open(start);
    }
    focusRefusedField();
}

void ModelSettingsScreen::focusRefusedField()
{
    if (TextInput* input = refusedInput())
        input->field()->setFocus(Qt::OtherFocusReason);
    bringRefusalIntoView();
    // A page just opened for the field lays itself out on the next turn: only then is its place known.
    QTimer::singleShot(0, this, &ModelSettingsScreen::bringRefusalIntoView);
}

void ModelSettingsScreen::bringRefusalIntoView()
{
    if (TextInput* input = refusedInput())
        scroller->ensureWidgetVisible(input, 0, 40);
    else if (footerHost)
        scroller->ensureWidgetVisible(footerHost, 0, 40);
}

void ModelSettingsScreen::openCluster()
{
    const AppConfig& config = services.config();
    WebAdminURL::open(AppConfig::connectableHost(config.bindAddress), config.port,
                      QStringLiteral("/admin/dashboard?tab=cluster"), openURL);
}

void ModelSettingsScreen::setModelID(const QString& modelID)
{
    if (modelID == shownModelID)
        return;
    // Another model with a refused value and unsaved edits here: this model
    // stays open until the user chooses; discarding opens the other one.
    if (leaveQuestion || vm->refusalOfUnsavedEdits()) {
        services.setModelDetailID(shownModelID);
        askBeforeLeaving([this, modelID] { services.setModelDetailID(modelID); }, false);
        return;
    }
    vm->savePendingEdits();
    shownModelID = modelID;
    vm->load(shownModelID, client, false);
}

void ModelSettingsScreen::applicationStateDidChange(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        vm->load(shownModelID, client, true);
}

void ModelSettingsScreen::showPage()
{
    const std::optional<ModelSettingsPage> page = services.modelDetailPage();
    vm->savePendingEdits();
    vm->dismissValidationMessage();
    back->setToolTip(backText(page));
    back->setAccessibleName(backText(page));

    // A fresh scroll view for every page, so each one starts at the top.
    if (scroller) {
        outer->removeWidget(scroller);
        scroller->hide();
        scroller->deleteLater();
    }
    headerView = nullptr;
    top = nullptr;
    profiles = nullptr;
    scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("model-settings-scroll"));
    useVerticalScrolling(scroller);

    auto* host = new QWidget;
    host->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(host);
    centring->setContentsMargins(0, 0, 0, 36);
    auto* column = new QWidget;
    column->setMaximumWidth(columnWidth);
    pageColumn = new QVBoxLayout(column);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    currentPage = makePage(page);
    pageColumn->addWidget(currentPage);
    footerHost = nullptr;
    pageColumn->addStretch(1);
    centring->addStretch(0);
    centring->addWidget(column, 100, Qt::AlignTop);
    centring->addStretch(0);
    scroller->setWidget(host);
    host->setAutoFillBackground(false);  // setWidget turns it on; the window's background shows through
    outer->addWidget(scroller, 1);
    showFooter();
}

void ModelSettingsScreen::focusFirstControl()
{
    // The hidden page took the focus with it; the keyboard goes on in the new page.
    if (!isVisible() || !currentPage)
        return;
    for (QWidget* next = currentPage->nextInFocusChain(); next && next != currentPage; next = next->nextInFocusChain()) {
        if (!currentPage->isAncestorOf(next))
            break;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(currentPage) && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void ModelSettingsScreen::showFooter()
{
    if (!pageColumn)
        return;
    if (footerHost) {
        pageColumn->removeWidget(footerHost);
        footerHost->hide();
        footerHost->deleteLater();
        footerHost = nullptr;
    }
    const std::optional<QString>& error = vm->lastError();
    if (!error || error->isEmpty())
        return;
    auto* footer = new FooterBar(std::nullopt, error, {});
    footer->setErrorField(vm->refusedField());
    footer->setDismiss([this] { vm->dismissError(); });
    footer->setObjectName(QStringLiteral("model-settings-footer"));
    footerHost = footer;
    pageColumn->insertWidget(1, footerHost);
}

QWidget* ModelSettingsScreen::makePage(const std::optional<ModelSettingsPage>& page)
{
    if (!page) {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        headerView = new ModelSettingsHeader(vm->model());
        column->addWidget(headerView);
        top = new TopPage(*vm, client, [this](ModelSettingsPage next) { services.setModelDetailPage(next); });
        column->addWidget(top);
        return body;
    }
    switch (*page) {
    case ModelSettingsPage::profiles: {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 14, 0, 0);
        profiles = new ProfilesTab(*vm, services.presetBundle(), client, [this] {
            services.setRequestedServerAnchor(ServerAnchor::defaultProfile);
            services.setRequestedSection(AppSection::server);
        });
        column->addWidget(profiles);
        return body;
    }
    case ModelSettingsPage::acceleration:
        return new EnginePage(*vm, new AccelerationPage(*vm, client, [this] { openCluster(); }));
    case ModelSettingsPage::memory:
        return new EnginePage(*vm, new MemorySavingSection(*vm, client));
    case ModelSettingsPage::experimental:
        return new EnginePage(*vm, new ExperimentalSection(*vm, client));
    case ModelSettingsPage::advanced:
        return new AdvancedPage(*vm, client);
    }
    return unavailableBody();
}
