#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The application's own secrets (not the server's), kept in the user's secret
// store (the freedesktop Secret Service) as items addressed by service and
// account. Every operation is asynchronous and reports plain results; any
// failure of the store reads as "no secret".
class Keychain {
public:
    struct Item {
        QString service;
        QString account;

        bool operator==(const Item&) const = default;
    };

    static Item askAIRemoteKey() { return {QStringLiteral("app.vorn.ask-ai-remote"), QStringLiteral("api-key")}; }
    static Item huggingFaceToken() { return {QStringLiteral("app.vorn.hf-upload"), QStringLiteral("huggingface-token")}; }

    // The stored text, or nullopt when there is none or the store fails.
    static QCoro::Task<std::optional<QString>> read(Item item);
    // Stores a non-empty value (replacing any old one); false for an empty value or a failure.
    static QCoro::Task<bool> write(QString value, Item item);
    // True when the item no longer exists afterwards (a missing item included).
    static QCoro::Task<bool> deleteItem(Item item);
};
