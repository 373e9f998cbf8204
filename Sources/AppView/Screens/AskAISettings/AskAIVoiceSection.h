#pragma once

#include "AppView/Screens/AskAISettings/AskAIModelOptions.h"

#include <QWidget>

#include <functional>

class AppServices;
class AskAISettingsNotice;
class AskAIStore;
class AskAIVoiceSectionVM;
class FreeRow;
class HotKeyRecorder;
class Popup;
class TalkAIControlling;

// The "Ask via Voice" section of the Ask AI settings' main page: the
// microphone and missing-model warnings, the voice shortcut and its error, the
// voice model, the speech speed, the GPU power limit and the way to the
// advanced page.
//
// Takes the services (navigation), the store, the voice controller (or null
// while there is none) and
// `hooks`: `suspendTextHotKey` holds the Ask AI shortcut back while a shortcut
// is recorded (AskAIController::setHotKeysSuspended), `showMicrophoneGuide`
// presents the screen's microphone guide, and `gpuRow` is the screen's GPU
// power-limit row bound to the voice preferences with gpuPowerLimitSublabel()
// (the screen keeps it up to date; null leaves the row out), and `modelOptions`
// is the screen's model-picker rule. The screen passes
// its voice model list and microphone state in through vm().
class AskAIVoiceSection : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(bool)> suspendTextHotKey;
        std::function<void()> showMicrophoneGuide;
        QWidget* gpuRow = nullptr;
        AskAIModelOptions modelOptions;
    };

    AskAIVoiceSection(AppServices& services, AskAIStore& store, TalkAIControlling* talk, Hooks hooks,
                      QWidget* parent = nullptr);

    AskAIVoiceSectionVM& vm() const { return *model; }
    static QString gpuPowerLimitSublabel();

    FreeRow* microphoneWarning() const { return microphoneRow; }
    FreeRow* noModelWarning() const { return noModelRow; }
    FreeRow* hotKeyErrorRow() const { return errorRow; }
    HotKeyRecorder* recorder() const { return hotKey; }
    Popup* modelPicker() const { return modelPopup; }
    Popup* speedPicker() const { return speedPopup; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showState();

    AskAIModelOptions modelOptions;
    AskAIVoiceSectionVM* model;
    FreeRow* microphoneRow;
    FreeRow* noModelRow;
    FreeRow* errorRow;
    AskAISettingsNotice* errorText;
    HotKeyRecorder* hotKey;
    Popup* modelPopup;
    Popup* speedPopup;
};
