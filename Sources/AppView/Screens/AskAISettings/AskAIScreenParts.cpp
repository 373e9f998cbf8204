/*
 * Supplies the factories that fill the open places of the Ask AI screen. Each one builds its
 * widget from the screen's view model and store. The voice section, presets page and prompt field
 * are then updated on every change signal of the view model, while the voice advanced page asks
 * for the endpoint when it needs one.
 */
#include "AppView/Screens/AskAISettings/AskAIScreenParts.h"

#include "AppView/Screens/AskAISettings/AskAIPresetsPage.h"
#include "AppView/Screens/AskAISettings/AskAIPromptField.h"
#include "AppView/Screens/AskAISettings/AskAIToolRows.h"
#include "AppView/Screens/AskAISettings/AskAIToolRowsFactory.h"
#include "AppView/Screens/AskAISettings/AskAIVoiceAdvancedPage.h"
#include "AppView/Screens/AskAISettings/AskAIVoiceSection.h"
#include "AppView/Screens/AskAISettings/GPUPowerLimitRow.h"
#include "AppView/ViewModels/AskAISettings/AskAIVoiceSectionVM.h"
#include "AskAI/AskAIController.h"
#include "AskAI/AskAIStore.h"
#include "Shared/Localized.h"

#include <QPointer>

namespace {

// A page can outlive the screen by one turn of the event loop (it is deleted
// later when the page changes), so what it calls back reaches the screen
// through a guard.
AskAIToolRowsFactory toolRowsOf(AskAIScreen& screen)
{
    QPointer<AskAIScreen> guarded = &screen;
    return [guarded](std::function<AskAIToolPrefs()> tools, std::function<void(const AskAIToolPrefs&)> setTools,
                     bool modelReadsImages, bool isLast) -> QWidget* {
        // The caller expects a widget in any case, so it gets an empty one once the screen is
        // gone.
        if (!guarded)
            return new QWidget;
        return guarded->makeToolRows(std::move(tools), std::move(setTools), modelReadsImages, isLast);
    };
}

// Finishes with no endpoint, so the conditional in makeVoiceAdvancedPage() has a task to return
// even when the view model is gone.
QCoro::Task<std::optional<AskAIEndpoint>> noEndpoint() { co_return std::nullopt; }

QWidget* makeVoiceSection(AskAIScreen& screen)
{
    AskAIScreenVM& vm = screen.viewModel();
    AskAIController& controller = vm.controller();
    QPointer<AskAIScreenVM> guarded = &vm;
    AskAIVoiceSection::Hooks hooks;
    // The controller is held by reference without a guard, so it must outlive the section.
    hooks.suspendTextHotKey = [&controller](bool suspended) { controller.setHotKeysSuspended(suspended); };
    hooks.showMicrophoneGuide = [guarded] {
        if (guarded)
            guarded->setShowsMicrophoneGuide(true);
    };
    hooks.gpuRow = screen.makeVoiceGPURow(AskAIVoiceSection::gpuPowerLimitSublabel());
    hooks.modelOptions = &AskAIScreenVM::modelOptions;
    auto* section = new AskAIVoiceSection(vm.services(), vm.store(), vm.talk(), std::move(hooks));
    auto feed = [section, &vm] {
        section->vm().setModels(vm.voiceModels());
        section->vm().setMicrophone(vm.microphone());
    };
    // The section is the context object: the connection ends when it is deleted, so `feed` does
    // not run on a dead section. The view model is the sender, so its reference is valid whenever
    // the signal arrives.
    QObject::connect(&vm, &AskAIScreenVM::changed, section, feed);
    // The signal covers only later changes; this call gives the section its first models and
    // microphone state.
    feed();
    return section;
}

QWidget* makeVoiceAdvancedPage(AskAIScreen& screen)
{
    AskAIScreenVM& vm = screen.viewModel();
    QPointer<AskAIScreenVM> guarded = &vm;
    auto endpoint = [guarded] { return guarded ? guarded->currentEndpoint() : noEndpoint(); };
    return new AskAIVoiceAdvancedPage(vm.services(), vm.store(), std::move(endpoint), toolRowsOf(screen));
}

QWidget* makePresetsPage(AskAIScreen& screen)
{
    AskAIScreenVM& vm = screen.viewModel();
    auto* page = new AskAIPresetsPage(vm.store(), &AskAIScreenVM::modelOptions, toolRowsOf(screen));
    auto feed = [page, &vm] { page->setModels(vm.models(), vm.visionModels()); };
    QObject::connect(&vm, &AskAIScreenVM::changed, page, feed);
    feed();
    return page;
}

// Text runs both ways: an edit goes into the store, and a change of the view model goes back
// through setText(). That call neither reports nor rewrites equal text, so the two directions do
// not feed each other.
QWidget* makeSystemPromptField(AskAIScreen& screen)
{
    AskAIScreenVM& vm = screen.viewModel();
    AskAIStore& store = vm.store();
    auto* field = new AskAIPromptField(
        vm.prefs().defaultSystemPrompt,
        {localized("askai.row.system_prompt", "System Prompt"), std::nullopt,
         localized("askai.prompt.default_placeholder", "Optional. For example: Answer briefly."),
         AskAIPrefs::defaultAskPrompt()},
        [&store](const QString& text) { store.update([&](AskAIPrefs& prefs) { prefs.defaultSystemPrompt = text; }); });
    QObject::connect(&vm, &AskAIScreenVM::changed, field, [field, &vm] { field->setText(vm.prefs().defaultSystemPrompt); });
    return field;
}

}

namespace AskAIScreenParts {

// `microphoneGuide` is left empty on purpose of its contract: the screen then builds its standard
// sheet.
AskAIScreen::Parts standard()
{
    AskAIScreen::Parts parts;
    parts.voiceSection = makeVoiceSection;
    parts.voiceAdvancedPage = makeVoiceAdvancedPage;
    parts.presetsPage = makePresetsPage;
    parts.systemPromptField = makeSystemPromptField;
    return parts;
}

}
