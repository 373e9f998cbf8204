#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Bytes read back as text only when they are wholly valid UTF-8 (a sequence
// cut off at the end included): files, secrets and replies that are not are no text of ours.
namespace Utf8Text {

std::optional<QString> decode(const QByteArray& bytes);

}
