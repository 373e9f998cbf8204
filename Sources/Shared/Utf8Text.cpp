#include "Shared/Utf8Text.h"

#include <QStringDecoder>

std::optional<QString> Utf8Text::decode(const QByteArray& bytes)
{
    // Stateless: a stateful decoder keeps a cut-off sequence for later instead of failing.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
