#pragma once

#include "AskAI/MicrophoneAccess.h"
#include "AskAI/TalkAIControlling.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppServices;
class AskAIStore;

// What the voice assistant's section of the Ask AI settings shows and does:
// its warnings, the speed choices, the model choice (which resets the voice)
// and holding both global shortcuts back while a new one is recorded.
//
// The screen hands in the services (navigation), the store, the voice
// controller (null while there is none: no shortcut error shows, and the
// recorder still writes the shortcut to the store), and `suspendTextHotKey`, which suspends or resumes the Ask AI
// shortcut and re-applies it (AskAIController::setHotKeysSuspended). The
// voice model list, the GPU answer and the microphone come from the screen's
// shared state through the setters; the microphone guide opens through
// `showMicrophoneGuide`. Main thread only.
class AskAIVoiceSectionVM : public QObject {
    Q_OBJECT
public:
    using SpeedOption = QPair<double, QString>;

    AskAIVoiceSectionVM(AppServices& services, AskAIStore& store, TalkAIControlling* talk,
                        std::function<void(bool)> suspendTextHotKey, std::function<void()> showMicrophoneGuide,
                        QObject* parent = nullptr);

    AskAIStore& store() const { return m_store; }
    TalkAIControlling* talk() const { return m_talk; }

    // The screen's shared state.
    const std::optional<QStringList>& models() const { return m_models; }
    void setModels(const std::optional<QStringList>& models);
    MicrophoneAccess::State microphone() const { return m_microphone; }
    void setMicrophone(MicrophoneAccess::State state);

    // Which warning rows show.
    bool showsMicrophoneWarning() const { return m_microphone != MicrophoneAccess::State::authorized; }
    bool showsNoModelWarning() const { return m_models && m_models->isEmpty(); }

    // The warning rows' buttons and the advanced row.
    void allowMicrophone();
    void openDownloads();
    void openAdvanced();

    // The recorder started (true) or stopped (false): both shortcuts stay
    // released while it records, then are registered again from the store.
    void setRecording(bool recording);

    // The section appeared or went: a model changed while it is not shown
    // leaves the voice alone.
    void setShown(bool shown);

    void setModel(const QString& model);
    void setSpeechSpeed(double speed);

    // The speed picker's choices for the stored speed: the presets, with a
    // stored speed that is none of them added in order; labels such as "1.25×".
    static QList<SpeedOption> speedOptions(double speed, const QLocale& locale = QLocale());

signals:
    void changed();

private:
    void prefsChanged();

    AppServices& m_services;
    AskAIStore& m_store;
    QPointer<TalkAIControlling> m_talk;
    std::function<void(bool)> m_suspendTextHotKey;
    std::function<void()> m_showMicrophoneGuide;
    std::optional<QStringList> m_models;
    MicrophoneAccess::State m_microphone = MicrophoneAccess::State::notDetermined;
    QString m_watchedModel;
    bool m_shown = true;
};
