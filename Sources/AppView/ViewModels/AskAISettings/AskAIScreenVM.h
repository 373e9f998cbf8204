#pragma once

#include "AppView/ViewModels/AskAISettings/AskAIMicrophoneState.h"
#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIServerMode.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppServices;
class AskAIController;
class AskAIStore;
class TalkAIControlling;
struct AskAIPrefs;

// The state the Ask AI settings screen shares between its sections: the model
// lists of the server Ask AI talks to, whether that machine takes a GPU power
// limit, the microphone permission and its guide, and the revision of the
// remote server's stored key. Main thread only.
//
// The lists load when the screen is shown and again whenever the load key
// changes. The remote address joins the key only when the user commits it
// (Enter, leaving the field, a connection test): a half-typed address is never
// asked, and the stored key never goes to one. Only the newest load writes.
class AskAIScreenVM : public QObject {
    Q_OBJECT
public:
    using MicrophoneState = AskAIMicrophoneState;
    using ModelOption = QPair<QString, QString>;  // value, label

    // What identifies one load of the model lists.
    struct ModelsLoadKey {
        bool textEnabled = false;
        bool voiceEnabled = false;
        bool localServerRunning = false;
        AskAIServerMode serverMode = AskAIServerMode::thisMac;
        QString remoteAddress;  // as last committed
        int keyRevision = 0;

        bool operator==(const ModelsLoadKey&) const = default;
    };

    struct Seams {
        std::function<QCoro::Task<std::optional<QString>>()> readRemoteKey;          // the keychain
        std::function<QCoro::Task<QList<ModelDTO>>(AskAIEndpoint)> listModels;      // the controller's
        // The audio devices; by default MicrophoneAccess, read again on every device event of the sound server.
        std::function<MicrophoneState()> readMicrophone;
    };

    // `talk` is the voice controller, or null while there is none.
    AskAIScreenVM(AppServices& services, AskAIController& controller, TalkAIControlling* talk, Seams seams = {},
                  QObject* parent = nullptr);
    ~AskAIScreenVM() override;

    AppServices& services() const { return m_services; }
    AskAIController& controller() const { return m_controller; }
    TalkAIControlling* talk() const;
    AskAIStore& store() const;
    const AskAIPrefs& prefs() const;

    // The screen became visible: the first load starts (later ones follow the key).
    void start();

    const std::optional<QStringList>& models() const { return m_models; }
    const std::optional<QStringList>& voiceModels() const { return m_voiceModels; }
    const std::optional<QSet<QString>>& visionModels() const { return m_visionModels; }
    bool modelsUnavailable() const { return m_modelsUnavailable; }
    const std::optional<bool>& gpuPowerLimitSupported() const { return m_gpuPowerLimitSupported; }
    bool isLoading() const { return m_loading; }
    ModelsLoadKey loadKey() const;

    MicrophoneState microphone() const { return m_microphone; }
    void setMicrophone(MicrophoneState state);
    // Reads the permission again (the application became active).
    void refreshMicrophone();
    bool showsMicrophoneGuide() const { return m_showsMicrophoneGuide; }
    void setShowsMicrophoneGuide(bool shown);

    int keyRevision() const { return m_keyRevision; }
    // The remote key was written or deleted: reload with it, and let the
    // controller read it again before its next question.
    void keyStored();
    // The typed remote address is final for now.
    void commitRemoteAddress();

    // The two mode switches; turning voice on without the microphone opens its guide.
    void setTextEnabled(bool on);
    void setVoiceEnabled(bool on);
    // A shortcut recorder started or stopped: both global shortcuts are released
    // while it records and registered again from the preferences afterwards.
    void setHotKeyRecording(bool recording);

    // The server Ask AI talks to now, with the remote key read from the keyring;
    // nothing when the remote address does not parse.
    QCoro::Task<std::optional<AskAIEndpoint>> currentEndpoint() const;

    // Going back to the main page.
    void showMainPage();

    static QList<ModelOption> modelOptions(const std::optional<QStringList>& models, const QString& current);
    static QString modelsUnavailableHint(const AskAIPrefs& prefs);
    // Whether the default model reads images, as far as the lists tell.
    static bool defaultModelReadsImages(const std::optional<QSet<QString>>& visionModels, const QString& model);

signals:
    void changed();

private:
    void evaluate();
    QCoro::Task<std::optional<AskAIEndpoint>> endpointFor(AskAIServerMode mode, QString remoteAddress) const;
    QCoro::Task<> load(quint64 generation, ModelsLoadKey key);
    void finishLoad(const std::optional<QList<ModelDTO>>& reply);

    AppServices& m_services;
    AskAIController& m_controller;
    QPointer<TalkAIControlling> m_talk;
    Seams m_seams;

    bool m_started = false;
    std::optional<ModelsLoadKey> m_lastKey;
    quint64 m_generation = 0;
    QString m_committedAddress;
    bool m_loading = false;

    std::optional<QStringList> m_models;
    std::optional<QStringList> m_voiceModels;
    std::optional<QSet<QString>> m_visionModels;
    bool m_modelsUnavailable = false;
    std::optional<bool> m_gpuPowerLimitSupported;
    MicrophoneState m_microphone = MicrophoneState::notDetermined;
    bool m_showsMicrophoneGuide = false;
    int m_keyRevision = 0;
};
