/*
 * Gives the model settings tests a development server filled with sample models, and ways to look
 * at the outcome. The constructor writes the model folders and then empties the request log, so
 * what a test counts later is its own traffic. Settings go in through the client; they are read
 * back either from the server's settings file or from the logged PUT bodies. The free functions
 * decode a model from short JSON, turn coded values into comparable text, and run the event loop.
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

// Shared by the server's options and the client, which must agree on it.
const QString kKey = QStringLiteral("model-settings-key");

struct FixtureModel {
    QString id;
    const char* config;
    const char* capabilities;
};

DevServer::Options serverOptions()
{
    DevServer::Options options;
    options.apiKey = kKey;
    return options;
}

}

// Writes a value as one line of text, so that two nested values can be compared as strings. The
// two overloads call each other for nested maps: a map with key a holding the list 1, true becomes
// {a:[1,true]}. Keys stand without quotes, so the result is not JSON.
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
        // Naming the array keeps it alive for the whole loop, however long the result of
        // arrayValue() lasts.
        const AnyCodable::Array array = *value.arrayValue();
        for (const AnyCodable& item : array)
            items.append(canonical(item));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Maps leave the switch and are handled below it, so the function ends in a return on every
    // path.
    case AnyCodable::Kind::map:
        break;
    }
    const AnyCodable::Map map = *value.mapValue();
    return canonical(map);
}

// Entries come in the map's own iteration order.
QString canonical(const AnyCodable::Map& map)
{
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append(it.key() + QLatin1Char(':') + canonical(it.value()));
    return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Lets a test write just the fields it cares about. "loaded" and "is_loading" default to false and
// "estimated_size" to 0, but a value given in the JSON is kept. Text that does not parse gives an
// empty object, so the decoder then sees these three fields alone.
ModelDTO modelFromJson(const QByteArray& json)
{
    QJsonObject record = QJsonDocument::fromJson(json).object();
    for (const char* required : {"loaded", "is_loading"})
        if (!record.contains(QLatin1String(required)))
            record.insert(QLatin1String(required), false);
    if (!record.contains(QLatin1String("estimated_size")))
        record.insert(QStringLiteral("estimated_size"), 0);
    return RecordCoder::decode<ModelDTO>(QJsonValue(record));
}

// The client is built from server.port(), so the server has to be declared before it in the class.
ModelSettingsServer::ModelSettingsServer()
    : server(serverOptions())
    , client(std::make_shared<VORNClient>(QStringLiteral("127.0.0.1"), server.port(), kKey))
{
    // The models differ in type and capabilities so that a test can pick one by what it supports.
    // The gguf one, for example, lists an incompatible engine before a compatible one.
    const QList<FixtureModel> models{
        {plain, R"({"model_type": "llama"})", "{}"},
        {qwenAne, R"({"model_type": "qwen3_5_moe"})",
         R"({"ane_prefill_backend": "qwen", "ane_prefill_default_fraction": 0.6,
             "moe_expert_offload_supported": true, "a8_prefill_supported": true})"},
        {k2Ane, R"({"model_type": "kimi_k2"})", R"({"ane_prefill_backend": "k2"})"},
        {diffusion, R"({"model_type": "Diffusion-Gemma"})", "{}"},
        {thinker, R"({"model_type": "qwen3"})", R"({"thinking_forced": true})"},
        {gguf, R"({"model_type": "llama"})",
         R"({"model_format": "gguf", "external_engines": [
              {"id": "llama-a", "label": "A", "compatible": false},
              {"id": "llama-b", "label": "B", "compatible": true}]})"},
        {embedder, R"({"model_type": "bert"})",
         R"({"model_type": "embedding", "embedding_audio_supported": true})"},
        {deepseek, R"({"model_type": "deepseek_v41"})",
         R"({"deepseek_v41_engram_ssd_offload_supported": true, "prefill_helper_supported": true})"},
    };
    for (const FixtureModel& model : models) {
        const QString folder = server.basePath() + QStringLiteral("/models/") + model.id;
        TestFiles::writeText(folder + QStringLiteral("/config.json"), model.config);
        TestFiles::writeText(folder + QStringLiteral("/capabilities.json"), model.capabilities);
    }
    // Leaves the log empty for the test that follows.
    server.clearRequests();
}

// Saves through the client's own request, then empties the log so that settingsPuts() does not
// report this setup. Earlier requests are dropped too, so call it before the action under test.
void ModelSettingsServer::storeSettings(const QString& modelID, const QByteArray& json)
{
    const AnyCodable::Map settings = RecordCoder::decode<AnyCodable::Map>(json);
    runTask(client->updateModelSettings(modelID, settings));
    server.clearRequests();
}

// Reads the server's file directly, without a request that would show up in the log. A missing
// file and an unknown model both give an empty object.
QJsonObject ModelSettingsServer::storedSettings(const QString& modelID)
{
    QFile file(server.basePath() + QStringLiteral("/model_settings.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(modelID).toObject();
}

// Returns the bodies in log order. The log holds each body as a string, so it is parsed a second
// time here. The path must match exactly: for model "m" it is /admin/api/models/m/settings.
QList<QJsonObject> ModelSettingsServer::settingsPuts(const QString& modelID)
{
    QList<QJsonObject> bodies;
    const QString path = QStringLiteral("/admin/api/models/") + modelID + QStringLiteral("/settings");
    for (const QJsonValue& entry : server.requests()) {
        const QJsonObject request = entry.toObject();
        if (request.value(QStringLiteral("method")).toString() == QLatin1String("PUT")
            && request.value(QStringLiteral("path")).toString() == path)
            bodies.append(QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object());
    }
    return bodies;
}

int ModelSettingsServer::countRequests(const QString& method, const QString& path)
{
    int count = 0;
    for (const QJsonValue& entry : server.requests()) {
        const QJsonObject request = entry.toObject();
        // The comparison yields true or false, which adds 1 or 0.
        count += request.value(QStringLiteral("method")).toString() == method
            && request.value(QStringLiteral("path")).toString() == path;
    }
    return count;
}

void loadModel(ModelSettingsScreenVM& vm, ModelSettingsServer& fixture, const QString& modelID, bool preservingEdits)
{
    runTask(vm.load(modelID, fixture.client, preservingEdits));
}

// Runs an event loop for the given time instead of sleeping, so timers and network replies are
// still handled meanwhile.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
