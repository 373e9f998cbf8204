/*
 * Lays out the voice settings once, with the warning and error rows always present, and lets
 * showState() show, hide and refill them on each `changed` signal. The model, speed and button
 * actions go to the view model; a recorded shortcut is written straight into the store. The show
 * and hide events tell the view model whether the section is on screen.
 */
#include "AppView/Screens/AskAISettings/AskAIVoiceSection.h"

#include "AppView/Screens/AskAISettings/AskAIDesktopShortcutRow.h"
#include "AppView/Screens/AskAISettings/AskAIModelOptions.h"
#include "AppView/Screens/AskAISettings/AskAISettingsNotice.h"
#include "AppView/ViewModels/AskAISettings/AskAIVoiceSectionVM.h"
#include "AskAI/AskAIStore.h"
#include "AskAI/TalkAIControlling.h"
#include "AskAI/Views/HotKeyRecorder.h"
#include "AppView/ViewModels/AskAISettings/AskAISettingsTexts.h"
#include "Shared/Localized.h"
#include "Theme/Components/FreeRow.h"
#include "Theme/Components/ListGroup.h"
#include "Theme/Components/NavRow.h"
#include "Theme/Components/Popup.h"
#include "Theme/Components/Row.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/Components/Squircle.h"
#include "Theme/Components/SquircleGradient.h"

#include <QVBoxLayout>

// Three of the hooks are moved out before the body runs. `gpuRow` is a plain pointer and stays
// readable, which the body relies on when it adds the last rows.
AskAIVoiceSection::AskAIVoiceSection(AppServices& services, AskAIStore& store, TalkAIControlling* talk, Hooks hooks,
                                     QWidget* parent)
    : QWidget(parent)
    , modelOptions(std::move(hooks.modelOptions))
    , model(new AskAIVoiceSectionVM(services, store, talk, std::move(hooks.suspendTextHotKey),
                                    std::move(hooks.showMicrophoneGuide), this))
{
    const TalkPrefs& talkPrefs = store.prefs().talk;
    microphoneRow = new FreeRow(
        false, 10,
        new AskAISettingsNotice(localized("talkai.microphone.warning", "No microphone was found, so Ask AI can't hear you."),
                                &VORNTheme::amberDot,
                                AskAISettingsTexts::microphoneAction(),
                                [this] { model->allowMicrophone(); }));
    noModelRow = new FreeRow(
        false, 10,
        new AskAISettingsNotice(localized("talkai.models.missing",
                                          "No voice model is installed. Ask via Voice needs a speech-to-speech model "
                                          "such as LFM3-Audio, LFM3-Omni or Qwen3-Omni."),
                                &VORNTheme::amberDot, localized("talkai.models.open", "Open Downloads"),
                                [this] { model->openDownloads(); }));

    // The recorder reports two things: the finished combination, saved by changing that one
    // preference, and whether it is recording. The view model needs the second because it holds
    // the hook that keeps the text shortcut back meanwhile.
    hotKey = new HotKeyRecorder(
        talkPrefs.hotKey,
        [this](HotKeyCombo combo) {
            model->store().update([&](AskAIPrefs& prefs) { prefs.talk.hotKey = combo; });
        },
        [this](bool recording) { model->setRecording(recording); });
    // Starts empty; showState() supplies the text when the voice controller reports a shortcut
    // error.
    errorText = new AskAISettingsNotice(QString(), &VORNTheme::redDot);
    errorRow = new FreeRow(false, 10, errorText);

    // No model list is given yet, only the stored choice. showState() puts the view model's list
    // in before the constructor returns and again on later changes.
    modelPopup = new Popup(talkPrefs.model, QString(),
                           askAIPopupOptions(askAIModelOptions(modelOptions, std::nullopt, talkPrefs.model)),
                           [this](const QVariant& value) { model->setModel(value.toString()); }, 320);
    speedPopup = new Popup(talkPrefs.speechSpeed, QString(),
                           askAIPopupOptions(AskAIVoiceSectionVM::speedOptions(talkPrefs.speechSpeed)),
                           [this](const QVariant& value) { model->setSpeechSpeed(value.toDouble()); }, 130);

    auto* group = new ListGroup;
    group->addRow(microphoneRow);
    group->addRow(noModelRow);
    group->addRow(new Row(localized("talkai.row.hotkey", "Hotkey"),
                          localized("talkai.row.hotkey.sub",
                                    "Press it again or Esc to end the conversation. Press Space to finish your turn."),
                          std::nullopt, false, hotKey));
    group->addRow(errorRow);
    // make() may return null, and then the group simply has no such row.
    if (FreeRow* shortcut = AskAIDesktopShortcutRow::make(
            QStringLiteral("--talk"),
            localized("talkai.hotkey.desktop_shortcut",
                      "To start a voice conversation with a key, add a custom shortcut in the desktop's keyboard "
                      "settings that runs this command:",
                      "Under Wayland, above the command that starts a voice conversation")))
        group->addRow(shortcut);
    group->addRow(new Row(localized("askai.row.model", "Model"),
                          localized("talkai.row.model.sub", "Speech-to-speech models only (LFM3, Qwen3-Omni)."),
                          std::nullopt, false, modelPopup));
    // The fourth argument marks the last row of the group. Without a GPU row it is true here; with
    // one it is false, and the GPU row, which marks itself as last, follows.
    group->addRow(new Row(localized("talkai.row.speed", "Speech Speed"),
                          localized("talkai.row.speed.sub", "Plays replies faster or slower without changing the pitch."),
                          std::nullopt, !hooks.gpuRow, speedPopup));
    if (hooks.gpuRow)
        group->addRow(hooks.gpuRow);

    auto* advanced = new ListGroup({new NavRow(
        localized("askai.section.advanced", "Advanced Settings",
                  "Row and page title for the less used Ask AI text or voice settings"),
        std::nullopt, true, false, [this] { model->openAdvanced(); },
        new Squircle(QStringLiteral("gearshape.fill"), 22, SquircleGradient::server()))});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(localized("talkai.section", "Ask via Voice"),
                                        localized("talkai.section.sub",
                                                  "Start speaking at any time to interrupt the reply.")));
    column->addWidget(group);
    column->addSpacing(14);
    column->addWidget(advanced);

    // The first showState() is called by hand, since the rows need their visibility set even if
    // the view model signals nothing.
    connect(model, &AskAIVoiceSectionVM::changed, this, &AskAIVoiceSection::showState);
    showState();
}

// Qt also sends show and hide events when a parent is shown or hidden, so going to another page
// and back reaches the view model as false, then true.
void AskAIVoiceSection::showEvent(QShowEvent* event)
{
    model->setShown(true);
    QWidget::showEvent(event);
}

void AskAIVoiceSection::hideEvent(QHideEvent* event)
{
    model->setShown(false);
    QWidget::hideEvent(event);
}

// Static because the GPU row must exist before the section: the screen builds it with this text
// and passes it in through the hooks. The 2 to 1000 W named here match the range of the row's
// watts field, so change both together.
QString AskAIVoiceSection::gpuPowerLimitSublabel()
{
    return localized("talkai.row.gpu_power_limit.sub",
                     "Caps GPU power for the whole computer during a voice conversation (2 to 1000 W). Low limits "
                     "can make replies start late or stutter. If the model also has a limit, the lower one applies.");
}

// Reads the preferences from the store on each run and keeps no copy, so a change made elsewhere
// shows up at the next `changed` signal.
void AskAIVoiceSection::showState()
{
    const TalkPrefs& talkPrefs = model->store().prefs().talk;
    microphoneRow->setVisible(model->showsMicrophoneWarning());
    noModelRow->setVisible(model->showsNoModelWarning());
    // Without a voice controller there is no error to ask for, which gives the same result as a
    // controller without one: empty text and a hidden row.
    const std::optional<QString> error = model->talk() ? model->talk()->hotKeyError() : std::nullopt;
    errorText->setText(error.value_or(QString()));
    errorRow->setVisible(error.has_value());
    // The recorder is touched only when the stored shortcut differs, so a refresh for some other
    // reason, such as a new model list, does not disturb it.
    if (hotKey->combo() != talkPrefs.hotKey)
        hotKey->setCombo(talkPrefs.hotKey);
    // Options and selection are handed over together, because the options are worked out from the
    // stored choice as well as from the model list.
    modelPopup->setOptions(askAIPopupOptions(askAIModelOptions(modelOptions, model->models(), talkPrefs.model)),
                           talkPrefs.model);
    speedPopup->setOptions(askAIPopupOptions(AskAIVoiceSectionVM::speedOptions(talkPrefs.speechSpeed)),
                           talkPrefs.speechSpeed);
}
