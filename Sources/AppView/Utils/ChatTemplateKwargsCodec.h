#pragma once

#include "AppView/Utils/ChatTemplateKwargEntry.h"
#include "Net/DTO/AnyCodable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The editor's keyword rows and the two wire values of a model's settings,
// `chat_template_kwargs` (a map) and `forced_ct_kwargs` (the forced names).
namespace ChatTemplateKwargsCodec {

struct Encoded {
    std::optional<AnyCodable::Map> kwargs;  // none when empty
    std::optional<QStringList> forced;      // none when empty
};

// The reasoning-effort levels that decode recognises as presets.
const QStringList& reasoningEffortPresets();

Encoded encode(const QList<ChatTemplateKwargEntry>& entries);
QList<ChatTemplateKwargEntry> decode(const std::optional<AnyCodable::Map>& kwargs,
                                     const std::optional<QStringList>& forced);
// The forced names that have no value in `kwargs`: no row shows them, and the
// settings keep them as they were.
QStringList forcedWithoutValue(const std::optional<AnyCodable::Map>& kwargs,
                               const std::optional<QStringList>& forced);

// A typed literal: true / false, an integer, a real number (with ".", "e" or
// "E"), or else the text as given.
AnyCodable coerceLiteral(const QString& text);
// A stored value as the editor shows it; lists, maps and null give "".
QString stringify(const AnyCodable& value);

}
