#pragma once

#include "AppView/ViewModels/ModelSettings/ModelSettingsScreenVM.h"
#include "Net/DTO/AnyCodable.h"
#include "Net/VORNClient.h"
#include "Support/DevServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// The map as one line with its keys in order and each number's kind visible:
// whole numbers as digits, real numbers always with a point or an exponent.
QString canonical(const AnyCodable& value);
QString canonical(const AnyCodable::Map& map);

ModelDTO modelFromJson(const QByteArray& json);

// A development server with a model of each kind the settings screen tells
// apart, and a client.
struct ModelSettingsServer {
    // `env`: extra variables of the server, such as VORN_DEV_WORK_SPEED.
    explicit ModelSettingsServer(QMap<QString, QString> env = {});

    // Model ids of the fixture.
    static inline const QString plain = QStringLiteral("org/plain");
    static inline const QString qwenAne = QStringLiteral("org/qwen-ane");
    static inline const QString k2Ane = QStringLiteral("org/k2-ane");
    static inline const QString diffusion = QStringLiteral("org/diffusion");
    static inline const QString thinker = QStringLiteral("org/thinker");
    static inline const QString gguf = QStringLiteral("org/gguf");
    static inline const QString embedder = QStringLiteral("org/embedder");
    static inline const QString deepseek = QStringLiteral("org/deepseek");

    // Stores settings for a model on the server, as a JSON object text.
    void storeSettings(const QString& modelID, const QByteArray& json);
    QJsonObject storedSettings(const QString& modelID);
    // The bodies of the settings PUTs the server received for a model since the last clear.
    QList<QJsonObject> settingsPuts(const QString& modelID);
    // The same bodies as the text that was sent, where a real 5.0 and an integer 5 differ.
    QList<QByteArray> settingsPutTexts(const QString& modelID);
    int countRequests(const QString& method, const QString& path);

    DevServer server;
    std::shared_ptr<VORNClient> client;
};

// Loads a model into `vm` and waits for the load to end.
void loadModel(ModelSettingsScreenVM& vm, ModelSettingsServer& fixture, const QString& modelID,
               bool preservingEdits = false);
// Spins the event loop for `ms` milliseconds (edits spaced in time, as a user makes them).
void spin(int ms);
