/*
 * Keeps the key of one refused form field and finds that key in a server's error text.
 */
#include "AppView/ViewModels/Common/RefusedField.h"

#include <QRegularExpression>

bool RefusedField::set(const QString& key)
{
    if (key == current)
        return false;
    current = key;
    return true;
}

QString RefusedField::inRequest(const QStringList& sent, const QString& description)
{
    if (sent.size() == 1)
        return sent.first();
    QString first;
    qsizetype firstAt = -1;
    for (const QString& key : sent) {
        // Whole words only: an underscore is a word character, so "max" is not found inside
        // "max_tokens". A key without a match starts at -1.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(key)));
        const qsizetype at = word.match(description).capturedStart();
        if (at >= 0 && (firstAt < 0 || at < firstAt)) {
            first = key;
            firstAt = at;
        }
    }
    return first;
}
