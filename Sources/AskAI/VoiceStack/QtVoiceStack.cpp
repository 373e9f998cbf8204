#include "AskAI/VoiceStack/QtVoiceStack.h"

#include "AskAI/VoiceStack/QtVoiceAudioBackend.h"
#include "AskAI/VoiceStack/SoundDeviceWatcher.h"

#include <QAudioDevice>
#include <QMediaDevices>

std::unique_ptr<VoiceAudioBackend> QtVoiceStack::makeAudioBackend()
{
    return std::make_unique<QtVoiceAudioBackend>();
}

bool QtVoiceStack::hasInputs()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

bool QtVoiceStack::hasDefaultInput()
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

void QtVoiceStack::watchDevices(QObject* owner, std::function<void()> changed)
{
    // Qt's device lists follow the sound server without telling when they
    // change; the server's own device events do.
    QObject::connect(new SoundDeviceWatcher(owner, false), &SoundDeviceWatcher::changed, owner, std::move(changed));
}
