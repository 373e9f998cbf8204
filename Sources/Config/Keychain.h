#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The application's own secrets (not the server's), kept in the user's secret
// store (the KDE wallet in a Plasma session whose wallet service answers, the
// freedesktop Secret Service elsewhere) as items addressed by service and
// account. Every operation is asynchronous and reports plain results; any
// failure of the store reads as "no secret".
class Keychain {
public:
    struct Item {
        QString service;
        QString account;

        bool operator==(const Item&) const = default;
    };

    enum class WriteResult {
        stored,
        refused,  // an empty value, no secret service, a denied or dismissed request
        timedOut, // no answer before the deadline (a prompt open or one that cannot show)
    };
    // How long a store that may show a prompt is waited for: long enough to
    // type a password into an unlock prompt, short enough that whoever waits
    // can say the value was not stored.
    static constexpr std::chrono::seconds promptDeadline{30};
    static constexpr std::chrono::milliseconds noDeadline{-1};

    // What a read waited for at most a deadline found.
    struct Reading {
        std::optional<QString> value; // nullopt: none stored, the store failed, or it did not answer
        bool answered = true;         // false: no answer before the deadline
    };

    static Item askAIRemoteKey() { return {QStringLiteral("app.vorn.ask-ai-remote"), QStringLiteral("api-key")}; }
    static Item huggingFaceToken() { return {QStringLiteral("app.vorn.hf-upload"), QStringLiteral("huggingface-token")}; }

    // The stored text, or nullopt when there is none or the store fails.
    static QCoro::Task<std::optional<QString>> read(Item item);
    // The same, waiting for the store's answer at most `deadline`; a read
    // answered later is let go. Reads of an item made while one is on its way
    // share that one's request to the store (and any prompt it shows); a
    // write or delete of the item makes the reads after it ask anew.
    static QCoro::Task<Reading> read(Item item, std::chrono::milliseconds deadline);
    // Stores a non-empty value (replacing any old one), waiting for the store's
    // answer at most `deadline`. A store that answers later still finishes on
    // its own and then tells `lateOutcome` (when given) what became of it.
    static QCoro::Task<WriteResult> write(QString value, Item item, std::chrono::milliseconds deadline = noDeadline,
                                          std::function<void(WriteResult)> lateOutcome = {});
    // True when the item no longer exists afterwards (a missing item included).
    static QCoro::Task<bool> deleteItem(Item item);

private:
    static QCoro::Task<Reading> readFromStore(Item item);
};
