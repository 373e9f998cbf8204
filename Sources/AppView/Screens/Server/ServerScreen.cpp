/*
 * Builds the server page as one column of sections and keeps it in step with three sources: the
 * view model, the configuration and the state of the server process. A control hands its change to
 * the view model, whose changed signal runs refresh(), which writes the settings back into the
 * controls. Some controls also pass a save callback and take effect at once; the others wait for
 * Apply in the footer. showServerState() chooses between the sections that need a server's answer
 * and the notice that stands in for them. Loading begins with the first show, not with
 * construction.
 */
#include "AppView/Screens/Server/ServerScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/Common/PathChooser.h"
#include "AppView/Screens/Common/ServerHeroCard.h"
#include "AppView/Screens/Server/ServerAdvancedSection.h"
#include "AppView/Screens/Server/ServerDefaultProfileEditor.h"
#include "AppView/Screens/Server/ServerEndpointsList.h"
#include "AppView/Screens/Server/ServerModelDirectoriesEditor.h"
#include "AppView/Screens/Server/ServerStateNotice.h"
#include "AppView/ServerAnchor.h"
#include "AppView/ViewModels/Server/ServerScreenVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/RowSwitch.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/TextInput.h"
#include "Theme/Components/VORNButton.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using S = ServerScreenVM::Settings;

// Not the exact opposite of answers(): a state outside both pairs is neither idle nor able to
// answer, so the screen sends no load and does not say that the server is stopped.
bool isIdle(const ServerProcess::State& state)
{
    return state.kind == ServerProcess::State::Kind::stopped || state.kind == ServerProcess::State::Kind::failed;
}

// An unresponsive process counts as answering, so a load is still tried on it.
bool answers(const ServerProcess::State& state)
{
    return state.kind == ServerProcess::State::Kind::running || state.kind == ServerProcess::State::Kind::unresponsive;
}

// The anchor becomes the widget's object name, by which the header can be found; headers without
// one stay unnamed. The result has no parent until the column takes it.
SectionHeader* header(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                      const char* anchor = nullptr)
{
    auto* made = new SectionHeader(title, subtitle);
    if (anchor)
        made->setObjectName(QString::fromLatin1(anchor));
    return made;
}

// Used for the settings whose text is only edited here: each change goes to the callback as typed,
// with no parsing or saving in this helper.
TextInput* monoInput(const QString& title, const QString& text, int width, const QString& field,
                     std::function<void(const QString&)> changed)
{
    TextInput::Options options;
    options.titleKey = title;
    options.field = field;
    options.mono = true;
    options.width = width;
    return new TextInput(text, options, std::move(changed));
}

}

// The widgets are made before the signals are connected and before refresh() runs, because
// refresh() uses the controls without null checks. A control added to refresh() must therefore be
// created in this constructor or in one of the make functions it calls.
ServerScreen::ServerScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , services(services)
    , vm(new ServerScreenVM(this))
{
    // The view model keeps this callback, so it holds a guarded pointer: if the screen is gone,
    // the request is dropped and chosen is not called.
    QPointer<ServerScreen> self = this;
    vm->chooseFolder = [self](std::function<void(const QString&)> chosen) {
        if (!self)
            return;
        PathChooser::open(self, PathChooser::Pick::folder, localized("server.model_dirs.browse.prompt", "Select"),
                          localized("server.model_dirs.browse.message",
                                    "Choose a directory containing MLX model folders."),
                          std::move(chosen));
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    hero = new ServerHeroCard(services, vm);
    column->addWidget(hero);
    column->addWidget(header(localized("server.section.network", "Network")));
    column->addWidget(makeNetworkGroup());
    column->addWidget(header(localized("server.section.endpoints", "API Endpoints")));
    endpoints = new ServerEndpointsList;
    column->addWidget(endpoints);
    // In place of the first section it stands for: coming and going as the
    // server stops and starts, it moves nothing above it.
    stateNotice = new ServerStateNotice([this] { hero->runStart(); }, [this] { load(); });
    column->addWidget(stateNotice);
    // What only the server can tell is shown once it has told it.
    const auto serverOnly = [this, column](QWidget* widget) {
        // A header and its group are two entries in the list, so both have to go through here; a
        // header added straight to the column would stay behind when its group is hidden.
        serverSections.append(widget);
        column->addWidget(widget);
    };
    serverOnly(header(localized("server.section.default_profile", "Default Profile"),
                      localized("server.section.default_profile.sub",
                                "Fallback values used when a model has no profile, or when a profile leaves a "
                                "field empty"),
                      "server.defaultProfile"));
    profile = new ServerDefaultProfileEditor(*vm);
    serverOnly(profile);
    // Start-up is added directly, like Network, because its value comes from the configuration and
    // has to stay usable while the server is stopped.
    column->addWidget(header(localized("server.section.startup", "Server Startup")));
    column->addWidget(makeStartupGroup());
    serverOnly(header(localized("server.section.logging", "Logging")));
    serverOnly(makeLoggingGroup());
    serverOnly(header(localized("server.section.usage", "Usage History"), std::nullopt, "server.usageHistory"));
    serverOnly(makeUsageGroup());
    serverOnly(header(localized("server.section.storage", "Storage"),
                      localized("server.section.storage.sub", "Where models, settings, logs, and the SSD cache live.")));
    serverOnly(makeStorageGroup());
    advanced = new ServerAdvancedSection(*vm);
    serverOnly(advanced);
    column->addStretch(1);
    // The stretch above takes the spare height and keeps the footer at the bottom. The footer gets
    // a layout of its own so that rebuildFooter() can swap it without knowing its place in the
    // column.
    footerSlot = new QVBoxLayout;
    footerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(footerSlot);

    connect(vm, &ServerScreenVM::changed, this, &ServerScreen::refresh);
    connect(&services, &AppServices::configChanged, this, [this] {
        // Before the first show nothing is applied here, since showEvent() reads the configuration
        // current at that time. The buttons are updated either way, because pending changes are
        // judged against the services.
        if (shown)
            vm->applyConfig(this->services.config());
        updateButtons();
    });
    // Only a server that answers can be read; a load sent while it stops or
    // starts would only replace the message of what just failed.
    connect(&services, &AppServices::serverStateChanged, this, [this] {
        if (shown && answers(this->services.serverState()))
            load();
        showServerState();
        updateButtons();
    });
    connect(&services.lifecycle(), &ServerLifecycle::busyChanged, this, &ServerScreen::updateButtons);
    // The first footer has to be built explicitly: refresh() builds one only when the error or the
    // refused field differs from what is shown, and at the start both may be empty.
    rebuildFooter();
    refresh();
}

ServerScreen::~ServerScreen() = default;

void ServerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show reads the configuration and loads. Coming back to the screen later keeps
    // edits that were not applied yet.
    if (shown)
        return;
    shown = true;
    // Applied even when no server answers, so the listen address, port and start-up switch show
    // configured values beside the notice.
    vm->applyConfig(services.config());
    // A server that does not answer is not asked: its refusal would read as a failure.
    if (answers(services.serverState()))
        load();
}

void ServerScreen::load()
{
    vm->load(services.client());
}

// Shows either the server's sections or the notice, never both. It runs after view model changes
// and after server state changes, since either can alter the answer.
void ServerScreen::showServerState()
{
    // Values read before a stop or a failure are not the server's any more:
    // the screen then looks as it does when opened in that state.
    const bool idle = isIdle(services.serverState());
    // Having loaded once is enough while the server is not idle: if it goes from running to
    // unresponsive, the sections stay. If it stops, hasLoaded() may still be true, but idle makes
    // live false and the notice returns.
    const bool live = vm->hasLoaded() && !idle;
    // Worked out before anything is hidden, because hiding a widget that has the focus makes Qt
    // move the focus elsewhere. The visibility test limits this to sections on screen now, so a
    // later call while they are already hidden does not take the focus again.
    const bool keysInSections = !live && std::any_of(serverSections.cbegin(), serverSections.cend(), [](QWidget* section) {
        return section->isVisible() && section->isAncestorOf(QApplication::focusWidget());
    });
    stateNotice->setVisible(!live);
    if (!live) {
        using Kind = ServerStateNotice::Kind;
        // The order matters: a stopped server is reported as not running even if an error is also
        // set, and an error counts as a failed read only when no load is under way, so a retry
        // shows loading.
        if (idle)
            stateNotice->present(Kind::notRunning);
        else if ((vm->loadFailed() || vm->lastError()) && !vm->isLoading())
            stateNotice->present(Kind::failed);
        else
            stateNotice->present(Kind::loading);
    }
    // The notice stands where the sections it replaces began: keys that were in
    // them go to its action, in view, not to a control the notice pushed down.
    VORNButton* action = stateNotice->actionButton();
    // The focus moves before the sections are hidden, so Qt does not pick a successor itself.
    // While loading, the notice hides its button and no focus is set here.
    if (keysInSections && action->isVisibleTo(stateNotice) && action->isEnabled())
        action->setFocus(Qt::OtherFocusReason);
    for (QWidget* section : serverSections)
        section->setVisible(live);
}

QWidget* ServerScreen::makeNetworkGroup()
{
    const QString listenTitle = localized("server.row.listen_address", "Listen Address");
    hostChoice = new Popup(vm->settings().host, listenTitle,
                           {{QStringLiteral("127.0.0.1"), localized("server.host.local_only", "127.0.0.1 (Local only)")},
                            {QStringLiteral("0.0.0.0"), localized("server.host.ipv4_only", "0.0.0.0 (IPv4 only)")},
                            {QStringLiteral("::"), localized("server.host.all_networks", "0.0.0.0 & :: (All Networks)")},
                            {QStringLiteral("localhost"), localized("server.host.localhost", "localhost")}},
                           [this](const QVariant& value) {
                               // Choosing an address stores it and hands over the save to run with
                               // it, so it does not wait for Apply. The port below uses edit() and
                               // does wait.
                               vm->bind(&S::host, value.toString(), [this] { vm->saveHost(services); });
                           },
                           220);
    const QString portTitle = localized("server.row.port", "Port");
    port = monoInput(portTitle, vm->settings().portText, 90, ServerScreenVM::settingKey(&S::portText), [this](const QString& text) { vm->edit(&S::portText, text); });
    // The fourth argument of Row marks the last row of the group. A row added after the port needs
    // true there, and the port's must become false.
    return new ListGroup({new Row(listenTitle, std::nullopt, std::nullopt, false, hostChoice),
                          new Row(portTitle, localized("server.row.port.sub", "Default 8000. Server restarts on save."),
                                  std::nullopt, true, port)});
}

QWidget* ServerScreen::makeStartupGroup()
{
    autoStart = new RowSwitch(vm->settings().autoStartOnLaunch, [this](bool on) {
        // Saved as soon as it is switched, through the services, without Apply.
        vm->bind(&S::autoStartOnLaunch, on, [this] { vm->saveAutoStartOnLaunch(services); });
    });
    return new ListGroup({new Row(localized("server.row.auto_start_on_launch", "Automatically start server on launch"),
                                  localized("server.row.auto_start_on_launch.sub",
                                            "When disabled, the tray app opens without starting the server."),
                                  std::nullopt, true, autoStart)});
}

QWidget* ServerScreen::makeLoggingGroup()
{
    const QString title = localized("server.row.log_level", "Log Level");
    logLevel = new Popup(vm->settings().logLevel, title,
                         {{QStringLiteral("error"), localized("server.log_level.error", "Error")},
                          {QStringLiteral("warning"), localized("server.log_level.warning", "Warning")},
                          {QStringLiteral("info"), localized("server.log_level.info", "Info")},
                          {QStringLiteral("debug"), localized("server.log_level.debug", "Debug")},
                          {QStringLiteral("trace"), localized("server.log_level.trace", "Trace")}},
                         [this](const QVariant& value) {
                             // Also saved on choice. The popup is in a server-only section, so it
                             // can be used only while the server's own values are on screen.
                             vm->bind(&S::logLevel, value.toString(), [this] { vm->saveLogLevel(); });
                         },
                         130);
    return new ListGroup({new Row(title, std::nullopt, std::nullopt, true, logLevel)});
}

QWidget* ServerScreen::makeUsageGroup()
{
    usageHistory = new RowSwitch(vm->settings().usageHistoryEnabled, [this](bool on) {
        vm->bind(&S::usageHistoryEnabled, on, [this] { vm->saveUsageHistory(); });
    });
    return new ListGroup({new Row(localized("server.row.usage_history", "Record usage history"),
                                  localized("server.row.usage_history.sub",
                                            "Stores hourly per-model token totals in usage.sqlite3. Turning this off "
                                            "keeps existing history."),
                                  std::nullopt, true, usageHistory)});
}

QWidget* ServerScreen::makeStorageGroup()
{
    const QString baseTitle = localized("server.row.base_path", "Base Path");
    basePath = monoInput(baseTitle, vm->settings().basePathText, 320, ServerScreenVM::settingKey(&S::basePathText),
                         [this](const QString& text) { vm->edit(&S::basePathText, text); });
    modelDirs = new ServerModelDirectoriesEditor(*vm);
    // Unlike the other switches on this screen this one only edits the pending settings, because
    // storage changes are committed together by Apply.
    hfCache = new RowSwitch(vm->settings().hfCacheEnabled, [this](bool on) { vm->edit(&S::hfCacheEnabled, on); });
    return new ListGroup(
        {new Row(baseTitle,
                 localized("server.row.base_path.sub",
                           "VORN_BASE_PATH. Files move and the server restarts when this changes."),
                 std::nullopt, false, basePath),
         new FreeRow(false, 10, modelDirs),
         new Row(localized("server.row.hf_cache", "Use Hugging Face local cache"),
                 localized("server.row.hf_cache.sub",
                           "Discover MLX-compatible models from the standard Hugging Face Hub cache."),
                 std::nullopt, true, hfCache)});
}

// Writes back the whole set of values rather than working out what changed, then brings the parts
// that depend on them up to date: footer, notice and buttons.
void ServerScreen::refresh()
{
    const S& s = vm->settings();
    hostChoice->setSelection(s.host);
    port->setText(s.portText);
    autoStart->setOn(s.autoStartOnLaunch);
    logLevel->setSelection(s.logLevel);
    usageHistory->setOn(s.usageHistoryEnabled);
    basePath->setText(s.basePathText);
    hfCache->setOn(s.hfCacheEnabled);
    endpoints->setEndpoint(vm->effectiveHost(), vm->effectivePort());
    profile->refresh();
    modelDirs->refresh();
    advanced->refresh();
    // Rebuilding only on a difference keeps the same buttons, and any keyboard focus on them,
    // through ordinary edits such as typing a port.
    if (vm->lastError() != shownError || vm->refusedField() != shownField)
        rebuildFooter();
    showServerState();
    updateButtons();
    // refresh() can run again while the box is open; the check on notice keeps a second one from
    // opening.
    if (vm->showResetNotice() && !notice)
        showResetNotice();
}

void ServerScreen::rebuildFooter()
{
    if (footer) {
        footerSlot->removeWidget(footer);
        footer->hide();
        // Deletion is deferred because this can run inside a click on the footer's own button:
        // Apply may set an error, which leads through refresh() to here. Deleting at once would
        // destroy the button during its click. Hiding it first keeps two footers from showing
        // together.
        footer->deleteLater();
    }
    // Remembered so that the next refresh() can tell whether this footer still matches the view
    // model.
    shownError = vm->lastError();
    shownField = vm->refusedField();
    reset = new VORNButton(localized("settings.button.reset_defaults", "Reset Defaults"), {},
                           [this] { vm->resetDefaults(services.client()); });
    reset->setToolTip(localized("settings.reset_defaults.help",
                                "Restore default values. Paths and API keys are kept. Click Apply to save."));
    apply = new VORNButton(localized("server.button.apply", "Apply"), {VORNButtonStyle::Kind::primary, {}},
                           [this] { vm->applyServerSettings(services); });
    auto* bar = new FooterBar(localized("server.footer.hint",
                                        "Listen Address, Log Level, and SSE Keep-Alive Mode apply the moment you change "
                                        "them. The rest (port, default profile, storage, aliases) commits when you click "
                                        "Apply. Port and storage changes take effect after a server restart."),
                              shownError, {reset, apply});
    bar->setErrorField(shownField);
    // Holds a guarded pointer to the view model, so a dismissal after it is gone does nothing.
    bar->setDismiss([vm = QPointer(vm)] {
        if (vm)
            vm->dismissError();
    });
    footer = bar;
    footerSlot->addWidget(footer);
    // New buttons start out enabled, so their real state has to be set before the user can reach
    // them.
    updateButtons();
}

void ServerScreen::updateButtons()
{
    // Nothing to update until the first footer has been built.
    if (!reset || !apply)
        return;
    // Server operations run one at a time: while one runs, the buttons that would queue another wait.
    const bool busy = services.lifecycle().isBusy();
    // A reset goes to the server's client, so it needs settings that were read and a server that
    // is not idle. After a stop it is disabled even though hasLoaded() may still be true.
    reset->setEnabled(vm->hasLoaded() && !vm->isMovingBasePath() && !vm->isLoading() && !vm->isResetting()
                      && !isIdle(services.serverState()));
    // Apply does not ask for loaded settings or a live server, so a port changed while the server
    // is stopped can still be committed.
    apply->setEnabled(vm->hasPendingServerChanges(services) && !vm->isMovingBasePath() && !vm->isResetting() && !busy);
}

void ServerScreen::showResetNotice()
{
    notice = new QMessageBox(QMessageBox::Information, localized("settings.reset_defaults.title", "Settings Reset"),
                             localized("settings.reset_defaults.message",
                                       "Settings have been reset to defaults. Click Apply to save the changes."),
                             QMessageBox::NoButton, this);
    // As the box's only button with the reject role, this is also the one the Escape key presses.
    QAbstractButton* cancel = notice->addButton(localized("common.cancel", "Cancel"), QMessageBox::RejectRole);
    notice->addButton(localized("common.ok", "OK"), QMessageBox::AcceptRole);
    notice->setWindowModality(Qt::WindowModal);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    // Cancel withdraws the reset; the other button keeps the reset values for Apply.
    connect(notice, &QMessageBox::buttonClicked, this, [this, cancel](QAbstractButton* clicked) {
        if (clicked == cancel)
            vm->cancelReset();
        else
            vm->confirmReset();
    });
    // The box deletes itself on closing, so the pointer is cleared here and a later reset can open
    // a new one. If the box went away with no button having answered, the notice is still pending
    // in the view model and is confirmed.
    connect(notice, &QObject::destroyed, this, [this] {
        notice = nullptr;
        if (vm->showResetNotice())
            vm->confirmReset();
    });
    // open() returns at once, so the refresh() that led here finishes and the answer arrives
    // through the signals above.
    notice->open();
}
