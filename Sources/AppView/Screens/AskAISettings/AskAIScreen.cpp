/*
 * Shows one page at a time under a back bar and swaps it when the application services report
 * another page. Changes of the shared view model arrive through one signal, which updates the main
 * page's visible sections and opens or refreshes the microphone guide. Pages call into the view
 * model, so a replaced page is hidden, detached and deleted later, and the destructor removes the
 * remaining ones before the view model goes. The pointers to main page widgets are null while a
 * sub-page is shown.
 */
#include "AppView/Screens/AskAISettings/AskAIScreen.h"

#include "AppView/AppServices.h"
#include "AppView/Screens/AskAISettings/AskAIModesSection.h"
#include "AppView/Screens/AskAISettings/AskAIServerSection.h"
#include "AppView/Screens/AskAISettings/AskAITextAdvancedPage.h"
#include "AppView/Screens/AskAISettings/AskAITextSection.h"
#include "AppView/Screens/AskAISettings/AskAIToolRows.h"
#include "AppView/Screens/AskAISettings/GPUPowerLimitRow.h"
#include "AppView/Screens/AskAISettings/MicrophoneGuideSheet.h"
#include "AppView/Screens/Common/GPUPowerGuideButton.h"
#include "AppView/ViewModels/AskAISettings/AskAIServerSectionVM.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "Shared/Localized.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/VORNButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The `parts` argument is moved into the member of the same name. Within this body the name still
// means the emptied argument, so factories are used only from other methods, such as showPage().
AskAIScreen::AskAIScreen(AppServices& services, AskAIController& controller, TalkAIControlling* talk, Parts parts,
                         AskAIScreenVM::Seams seams, QWidget* parent)
    : QWidget(parent)
    , vm(new AskAIScreenVM(services, controller, talk, std::move(seams), this))
    , parts(std::move(parts))
{
    setObjectName(QStringLiteral("askai-screen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    backBar = new QWidget;
    auto* backLine = new QHBoxLayout(backBar);
    backLine->setContentsMargins(14, 0, 14, 6);
    back = new VORNButton(QString(), {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::regular},
                          [this] { vm->showMainPage(); });
    back->setSymbol(QStringLiteral("chevron.left"));
    back->setToolTip(localized("askai.page.back", "Back to Ask AI"));
    back->setAccessibleName(back->toolTip());
    backLine->addWidget(back);
    backLine->addStretch(1);
    column->addWidget(backBar);

    pageSlot = new QVBoxLayout;
    pageSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pageSlot);
    column->addStretch(1);

    connect(&services, &AppServices::askAIPageChanged, this, &AskAIScreen::showPage);
    connect(vm, &AskAIScreenVM::changed, this, [this] {
        refreshMainPage();
        presentMicrophoneGuide();
    });
    // The view model follows the sound server's devices; a return to the
    // application reads them again too.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            vm->refreshMicrophone();
    });
    showPage();
}

AskAIScreen::~AskAIScreen()
{
    // The standard sheet is a child of the window, not of the screen, so it would not be deleted
    // along with the screen.
    if (micSheet)
        delete micSheet.data();
    // The page's widgets call the view model (a recorder stops when it goes), so
    // they go first; what that changes must not reach half-destroyed sections.
    const QSignalBlocker quiet(vm);
    delete shownPage;
    // Retired pages have no parent, so no one else deletes them here. A page whose deferred
    // deletion has already run left a null pointer, and deleting null does nothing.
    for (const QPointer<QWidget>& retired : std::as_const(retiredPages))
        delete retired.data();
}

void AskAIScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window
    // returns. Only a show made by the application starts the view model.
    if (!event->spontaneous())
        vm->start();
}

void AskAIScreen::showPage()
{
    const std::optional<AskAIPage> kind = vm->services().askAIPage();
    // An empty kind means the main page, and `shownKind` also starts empty. Without `pageBuilt`
    // the first call for the main page would compare equal and leave the slot empty.
    if (pageBuilt && kind == shownKind)
        return;
    pageBuilt = true;
    shownKind = kind;
    if (shownPage) {
        pageSlot->removeWidget(shownPage);
        shownPage->hide();
        // Out of the screen at once, so it never outlives the view model it calls.
        shownPage->setParent(nullptr);
        shownPage->deleteLater();
        // Drops the entries of pages that are already deleted, so the list does not grow with each
        // page change.
        retiredPages.removeAll(nullptr);
        retiredPages.append(shownPage);
    }
    // The old widgets may live until the event loop runs, but nothing may reach them through these
    // members any more. A null `server` also makes refreshMainPage() return early.
    server = nullptr;
    serverVM = nullptr;
    serverShown = false;
    text = nullptr;
    voice = nullptr;
    hint = nullptr;
    hintBox = nullptr;
    backBar->setVisible(kind.has_value());

    // A missing factory yields a plain empty widget, so `shownPage` is not null for these pages
    // and can go into the slot like any other.
    auto make = [this](const std::function<QWidget*(AskAIScreen&)>& factory) -> QWidget* {
        return factory ? factory(*this) : new QWidget;
    };
    if (!kind)
        shownPage = makeMainPage();
    else if (*kind == AskAIPage::textAdvanced)
        shownPage = new AskAITextAdvancedPage(*vm, parts.systemPromptField ? parts.systemPromptField(*this) : nullptr);
    else if (*kind == AskAIPage::presets)
        shownPage = make(parts.presetsPage);
    else
        shownPage = make(parts.voiceAdvancedPage);
    pageSlot->addWidget(shownPage);
    refreshMainPage();
}

// Besides returning the page, this fills the section members that refreshMainPage() reads.
// Visibility is not decided here; showPage() calls refreshMainPage() right afterwards. The server
// view model is a child of the page and goes with it.
QWidget* AskAIScreen::makeMainPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("askai-main-page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new AskAIModesSection(*vm));
    serverVM = new AskAIServerSectionVM(*vm, page);
    server = new AskAIServerSection(*serverVM);
    column->addWidget(server);
    text = new AskAITextSection(*vm);
    column->addWidget(text);
    if (parts.voiceSection) {
        voice = parts.voiceSection(*this);
        column->addWidget(voice);
    }
    hintBox = new QWidget;
    auto* hintLayout = new QVBoxLayout(hintBox);
    hintLayout->setContentsMargins(28, 6, 28, 0);
    hint = new HintLine(QString(), QStringLiteral("info.circle"));
    hintLayout->addWidget(hint);
    column->addWidget(hintBox);
    return page;
}

void AskAIScreen::refreshMainPage()
{
    if (shownKind || !server)
        return;
    const AskAIPrefs& prefs = vm->prefs();
    // Either assistant is enough for the server section. With text off and voice on, the server
    // and voice sections show and the text section is hidden.
    const bool anyOn = prefs.enabled || prefs.talk.enabled;
    // The server section keeps its key and test only while an assistant is on.
    if (!anyOn && serverShown) {
        // Runs only on the step from shown to hidden, because `serverShown` still holds the result
        // of the previous call. A new section and view model take the place of the used pair, so
        // what was typed into the old ones is gone when an assistant is turned on again.
        auto* fresh = new AskAIServerSectionVM(*vm, shownPage);
        auto* section = new AskAIServerSection(*fresh);
        shownPage->layout()->replaceWidget(server, section);
        server->hide();
        // Deletion is deferred so that a call still running in either object can finish. The
        // section is queued first, so it goes before the view model it refers to.
        server->deleteLater();
        serverVM->deleteLater();
        server = section;
        serverVM = fresh;
    }
    server->setVisible(anyOn);
    serverShown = anyOn;
    text->setVisible(prefs.enabled);
    if (voice)
        voice->setVisible(prefs.talk.enabled);
    hintBox->setVisible(anyOn && vm->modelsUnavailable());
    hint->setText(AskAIScreenVM::modelsUnavailableHint(prefs));
}

AskAIToolRows* AskAIScreen::makeToolRows(std::function<AskAIToolPrefs()> tools,
                                         std::function<void(const AskAIToolPrefs&)> setTools, bool modelReadsImages,
                                         bool isLast) const
{
    return new AskAIToolRows(vm->services(), {std::move(tools), std::move(setTools)}, modelReadsImages, isLast);
}

// The binding reads and writes the store on each call and keeps no copy of the values. It holds
// the store by reference, so the store must outlive the row. The row is also the context of the
// connection, which therefore ends when the row is deleted.
GPUPowerLimitRow* AskAIScreen::makeVoiceGPURow(const QString& sublabel)
{
    AskAIStore& store = vm->store();
    GPUPowerLimitRow::Binding limit{
        [&store] { return store.prefs().talk.gpuPowerLimitEnabled; },
        [&store](bool on) { store.update([on](AskAIPrefs& p) { p.talk.gpuPowerLimitEnabled = on; }); },
        [&store] { return store.prefs().talk.gpuPowerLimitWatts; },
        [&store](qint64 watts) { store.update([watts](AskAIPrefs& p) { p.talk.gpuPowerLimitWatts = watts; }); },
    };
    auto* row = new GPUPowerLimitRow(limit, vm->gpuPowerLimitSupported(), sublabel, new GPUPowerGuideButton);
    connect(vm, &AskAIScreenVM::changed, row, [this, row] { row->refresh(vm->gpuPowerLimitSupported()); });
    return row;
}

MicrophoneGuideSheet* AskAIScreen::microphoneGuide() const { return micSheet; }

// The callbacks guard the view model because the sheet belongs to the window. Once the view model
// is gone, reads answer notDetermined and writes are dropped.
MicrophoneGuideSheet* AskAIScreen::standardMicrophoneGuide()
{
    QPointer<AskAIScreenVM> model = vm;
    MicrophoneGuideSheet::Access access;
    access.read = [model] { return model ? model->microphone() : AskAIMicrophoneState::notDetermined; };
    access.write = [model](AskAIMicrophoneState state) {
        if (model)
            model->setMicrophone(state);
    };
    // Unlike `read`, this asks the view model to refresh the state before returning it.
    access.status = [model] {
        if (model)
            model->refreshMicrophone();
        return model ? model->microphone() : AskAIMicrophoneState::notDetermined;
    };
    access.request = MicrophoneAccess::request;
    access.openSettings = MicrophoneAccess::openSystemSettings;
    return new MicrophoneGuideSheet(std::move(access), window());
}

void AskAIScreen::presentMicrophoneGuide()
{
    // This method runs on every change of the view model, so an open sheet is refreshed instead of
    // a second one being opened.
    if (micSheet) {
        micSheet->refresh();
        return;
    }
    if (!vm->showsMicrophoneGuide())
        return;
    // A custom factory must return a sheet, since the result is used without a null check.
    micSheet = parts.microphoneGuide ? parts.microphoneGuide(*this) : standardMicrophoneGuide();
    micSheet->setAttribute(Qt::WA_DeleteOnClose);
    // Without clearing the flag, the next change of the view model would open the sheet again.
    // Deletion on close resets the guarded `micSheet` pointer.
    connect(micSheet, &QDialog::finished, vm, [this] { vm->setShowsMicrophoneGuide(false); });
    micSheet->open();
}
