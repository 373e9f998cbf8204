/*
 * Sets up a development server holding one small model folder per architecture, with a client on
 * the same port and key, and offers readers for what reached it. Settings go in through the client
 * and are read back from the server's file on disk, so a check doesn't rest on the client's own
 * decoding. The request readers filter the server's request log, which setup and storeSettings
 * clear when they are done, so a test counts its own traffic alone.
 */
#include "ModelSettingsTestSupport.h"

#include "AppView/Utils/SettingsNumberText.h"
#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/RecordCoder.h"
#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Given to both the server's options and the client, which have to agree on it.
const QString kKey = QStringLiteral("model-settings-key");

struct FixtureModel {
    QString id;
    const char* architecture;
};

// Builds the options in one expression, so the constructor's initialiser list can pass them
// straight to the server.
DevServer::Options serverOptions(QMap<QString, QString> env)
{
    DevServer::Options options;
    options.apiKey = kKey;
    options.env = std::move(env);
    return options;
}

}

// Recurses through arrays and maps. Strings are quoted without escaping and map keys are written
// bare, so the result is for comparing, not for parsing: {"a": [1, "x"]} gives {a:[1,"x"]}.
QString canonical(const AnyCodable& value)
{
    switch (value.kind()) {
    case AnyCodable::Kind::null:
        return QStringLiteral("null");
    case AnyCodable::Kind::boolean:
        return *value.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case AnyCodable::Kind::integer:
        return QString::number(*value.integerValue());
    case AnyCodable::Kind::floating:
        return SettingsNumberText::shortestDecimal(*value.floatValue());
    case AnyCodable::Kind::string:
        return QLatin1Char('"') + *value.stringValue() + QLatin1Char('"');
    case AnyCodable::Kind::array: {
        QStringList items;
        // A named local keeps the array alive for as long as the loop runs over it.
        const AnyCodable::Array array = *value.arrayValue();
        for (const AnyCodable& item : array)
            items.append(canonical(item));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    case AnyCodable::Kind::map:
        break;
    }
    // The overload for maps takes over here and calls back for each value, which is how nested
    // maps are written.
    const AnyCodable::Map map = *value.mapValue();
    return canonical(map);
}

QString canonical(const AnyCodable::Map& map)
{
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append(it.key() + QLatin1Char(':') + canonical(it.value()));
    return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Lets a test give just the fields it cares about. Text that is not a JSON object parses to an
// empty one, which then holds the three defaults alone.
ModelDTO modelFromJson(const QByteArray& json)
{
    QJsonObject record = QJsonDocument::fromJson(json).object();
    // Filled in where absent, so a test can still pass "loaded": true.
    for (const char* required : {"loaded", "is_loading"})
        if (!record.contains(QLatin1String(required)))
            record.insert(QLatin1String(required), false);
    if (!record.contains(QLatin1String("estimated_size")))
        record.insert(QStringLiteral("estimated_size"), 0);
    return RecordCoder::decode<ModelDTO>(QJsonValue(record));
}

// The client needs the server's port, so `server` has to stay declared before `client` in the
// struct.
ModelSettingsServer::ModelSettingsServer(QMap<QString, QString> env)
    : server(serverOptions(std::move(env)))
    , client(std::make_shared<VORNClient>(QStringLiteral("127.0.0.1"), server.port(), kKey))
{
    // What each model supports comes from the development server's table of model kinds.
    const QList<FixtureModel> models{
        {plain, "llama"}, {qwenAne, "qwen3_5_moe"}, {k2Ane, "kimi_k2"}, {diffusion, "diffusion_gemma"},
        {thinker, "qwen3_moe"}, {gguf, "llama_gguf"}, {embedder, "bert"}, {deepseek, "deepseek_v41"},
    };
    for (const FixtureModel& model : models) {
        // The id's slash makes a nested folder: org/plain is written to
        // models/org/plain/config.json.
        const QString folder = server.basePath() + QStringLiteral("/models/") + model.id;
        TestFiles::writeText(folder + QStringLiteral("/config.json"),
                             QByteArray(R"({"model_type": ")") + model.architecture + R"("})");
    }
    server.clearRequests();
}

void ModelSettingsServer::storeSettings(const QString& modelID, const QByteArray& json)
{
    const AnyCodable::Map settings = RecordCoder::decode<AnyCodable::Map>(json);
    runTask(client->updateModelSettings(modelID, settings));
    server.clearRequests();
}

// Reads the file anew on each call, so it can be polled. A file that can't be opened or parsed, or
// a model without an entry, gives an empty object.
QJsonObject ModelSettingsServer::storedSettings(const QString& modelID)
{
    QFile file(server.basePath() + QStringLiteral("/model_settings.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(modelID).toObject();
}

QList<QJsonObject> ModelSettingsServer::settingsPuts(const QString& modelID)
{
    QList<QJsonObject> bodies;
    for (const QByteArray& text : settingsPutTexts(modelID))
        bodies.append(QJsonDocument::fromJson(text).object());
    return bodies;
}

QList<QByteArray> ModelSettingsServer::settingsPutTexts(const QString& modelID)
{
    QList<QByteArray> bodies;
    // The id goes in with its slash as it is, for example /admin/api/models/org/plain/settings,
    // and the whole path must match.
    const QString path = QStringLiteral("/admin/api/models/") + modelID + QStringLiteral("/settings");
    for (const QJsonValue& entry : server.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value(QStringLiteral("method")).toString() == QLatin1String("PUT")
            && request.value(QStringLiteral("path")).toString() == path)
            bodies.append(request.value(QStringLiteral("body")).toString().toUtf8());
    }
    return bodies;
}

int ModelSettingsServer::countRequests(const QString& method, const QString& path)
{
    int count = 0;
    for (const QJsonValue& entry : server.requests()) {
        const QJsonObject request = entry.toObject();
        // The comparison counts as 1 or 0.
        count += request.value(QStringLiteral("method")).toString() == method
            && request.value(QStringLiteral("path")).toString() == path;
    }
    return count;
}

void loadModel(ModelSettingsScreenVM& vm, ModelSettingsServer& fixture, const QString& modelID, bool preservingEdits)
{
    runTask(vm.load(modelID, fixture.client, preservingEdits));
}

// Timers and network replies go on being handled during the wait, which a plain sleep would hold
// up.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
