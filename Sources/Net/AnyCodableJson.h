#pragma once

#include "Net/DTO/AnyCodable.h"

#include <QByteArray>
#include <QCborValue>
#include <QJsonObject>

#include <optional>

// JSON text of free-form values that keeps their kind: a real stays a real
// (0.0 is written 0.0, not 0) and an integer an integer, so settings read
// back equal to what was written. Qt's own JSON types fold whole reals into
// integers, so these go through the kind-keeping reader and writer instead.
namespace AnyCodableJson {

QCborValue toTree(const AnyCodable& value);
AnyCodable fromTree(const QCborValue& value);

// One line, as request bodies are sent.
QByteArray compact(const AnyCodable& value);
// Indented, as files are kept.
QByteArray pretty(const AnyCodable& value);
// Throws VornError when the text is not JSON.
AnyCodable parse(const QByteArray& text);
// A coded record on one line, with its "settings" member (when there is one)
// written kind by kind.
QByteArray compactWithSettings(const QJsonObject& record, const std::optional<AnyCodable::Map>& settings);

}
