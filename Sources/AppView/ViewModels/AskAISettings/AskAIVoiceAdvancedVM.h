#pragma once

#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIToolPrefs.h"
#include "AskAI/RealtimeVoiceCapabilities.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class AppServices;
class QNetworkReply;
class AskAIStore;

// The voice assistant's advanced page: the voices the server offers for the
// chosen voice model, that model's recommended prompt and what it can do, and
// the edits of the voice, the model prompt, the general prompt and the tools.
//
// The screen hands in the services (the local server's state), the store and
// `endpoint`, which gives the server Ask AI talks to with its key (reading the
// remote key from the keyring first). The information loads when start() is
// called and again whenever the voice model changes or the local server starts
// or stops; only the newest load writes. Main thread only.
class AskAIVoiceAdvancedVM : public QObject {
    Q_OBJECT
public:
    using EndpointSource = std::function<QCoro::Task<std::optional<AskAIEndpoint>>()>;
    using Option = QPair<QString, QString>;  // value, label

    // The server's answer about one voice model.
    struct Info {
        QStringList voices;
        std::optional<QString> instructions;  // absent or null: not said
        std::optional<RealtimeVoiceCapabilities> capabilities;

        bool operator==(const Info&) const = default;
        // A JSON object with an array of strings "voices", optional string
        // "instructions" and optional {"input_image", "tools"} Booleans; else nothing.
        static std::optional<Info> decode(const QByteArray& body);
    };

    AskAIVoiceAdvancedVM(AppServices& services, AskAIStore& store, EndpointSource endpoint,
                         QObject* parent = nullptr);
    ~AskAIVoiceAdvancedVM() override;

    AskAIStore& store() const { return m_store; }

    // The page is shown: the first load starts, later ones follow the model and the server.
    void start();
    bool isLoading() const { return m_loading; }

    const QStringList& voices() const { return m_voices; }
    const std::optional<QString>& modelDefault() const { return m_modelDefault; }
    const std::optional<RealtimeVoiceCapabilities>& capabilities() const { return m_capabilities; }

    // "Default", a stored voice the server no longer lists, then the listed
    // voices with each word capitalised.
    QList<Option> voiceOptions() const;
    static QList<Option> voiceOptions(const QStringList& voices, const QString& stored);
    static QString capitalized(const QString& name);

    // The model prompt of `model`: its own entry, else the recommended prompt,
    // else empty. Writing the recommended prompt removes the entry; anything
    // else, an empty text included, is stored as the model's own.
    QString modelPrompt(const QString& model) const;
    void setModelPrompt(const QString& model, const QString& text);
    // The model prompt's grey hint: only when the server says the model has no
    // recommended prompt.
    QString modelPromptPlaceholder() const;

    void setVoice(const QString& voice);
    void setSystemPrompt(const QString& prompt);
    void setTools(const AskAIToolPrefs& tools);

    // /v1/audio/voices on the endpoint with model=<model>&realtime=true.
    static std::optional<QUrl> voicesURL(const AskAIEndpoint& endpoint, const QString& model);

signals:
    void changed();

private:
    struct LoadKey {
        QString model;
        bool serverRunning = false;
        bool operator==(const LoadKey&) const = default;
    };
    LoadKey loadKey() const;
    void evaluate();
    QCoro::Task<> load(quint64 generation, QString model);
    void write(const QStringList& voices, const std::optional<QString>& modelDefault,
               const std::optional<RealtimeVoiceCapabilities>& capabilities);

    AppServices& m_services;
    AskAIStore& m_store;
    EndpointSource m_endpoint;
    bool m_started = false;
    std::optional<LoadKey> m_lastKey;
    quint64 m_generation = 0;
    bool m_loading = false;
    QPointer<QNetworkReply> m_inFlight;  // aborted when a newer load starts

    QStringList m_voices;
    std::optional<QString> m_modelDefault;
    std::optional<RealtimeVoiceCapabilities> m_capabilities;
};
