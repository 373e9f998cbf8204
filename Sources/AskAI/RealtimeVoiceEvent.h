#pragma once

#include "AskAI/RealtimeVoiceCapabilities.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// One decoded event of the realtime voice server. Only the members the voice
// session reads are kept; every other event type decodes to nothing.
struct RealtimeVoiceEvent {
    struct SessionCreated {
        QString instructions;
        RealtimeVoiceCapabilities capabilities;
        bool operator==(const SessionCreated&) const = default;
    };
    struct ResponseStarted {
        QString itemID;
        QString responseID;
        bool operator==(const ResponseStarted&) const = default;
    };
    struct FunctionCall {
        QString callID;
        QString name;
        QString arguments;
        QString responseID;
        bool operator==(const FunctionCall&) const = default;
    };
    struct Audio {
        QString itemID;
        QByteArray pcm;  // 16-bit little-endian mono samples at 24 kHz
        bool operator==(const Audio&) const = default;
    };
    struct Transcript {
        QString itemID;
        QString text;
        bool operator==(const Transcript&) const = default;
    };
    struct ResponseDone {
        QString itemID;  // the first output item's
        QString status;
        QString responseID;
        bool operator==(const ResponseDone&) const = default;
    };
    struct Error {
        QString code;
        QString message;
        bool operator==(const Error&) const = default;
    };

    using Payload = std::variant<SessionCreated, ResponseStarted, FunctionCall, Audio, Transcript, ResponseDone, Error>;
    Payload payload;

    bool operator==(const RealtimeVoiceEvent&) const = default;

    // The event of one text frame; nothing for text that is not a JSON object
    // with a known string "type", or whose required members are missing.
    static std::optional<RealtimeVoiceEvent> decode(const QString& text);
};
