#pragma once

#include "AskAI/VoiceStack.h"

#include <QObject>

// The voice stack over Qt Multimedia and the sound server, as the voice module
// hands it to the application.
class QtVoiceStack final : public QObject, public VoiceStack {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VornVoiceStack_iid)
    Q_INTERFACES(VoiceStack)
public:
    std::unique_ptr<VoiceAudioBackend> makeAudioBackend() override;
    bool hasInputs() override;
    bool hasDefaultInput() override;
    void watchDevices(QObject* owner, std::function<void()> changed) override;
};
