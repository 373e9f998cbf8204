// A voice module as another build of Vorn makes it: the same file name and
// interface, another build's version in the interface's name.
#include "AskAI/VoiceAudioBackend.h"
#include "AskAI/VoiceStack.h"

#include <QObject>

class OtherBuildVoiceStack final : public QObject, public VoiceStack {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VornVoiceStack_iid)
    Q_INTERFACES(VoiceStack)
public:
    std::unique_ptr<VoiceAudioBackend> makeAudioBackend() override { return nullptr; }
    bool hasInputs() override { return false; }
    bool hasDefaultInput() override { return false; }
    void watchDevices(QObject*, std::function<void()>) override {}
};

#include "OtherBuildVoiceStack.moc"
