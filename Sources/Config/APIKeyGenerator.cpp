/*
 * Builds a key from a fixed prefix and 24 random characters, 32 in all, drawing again where a
 * plain remainder would favour some characters.
 */
#include "Config/APIKeyGenerator.h"

#include <QRandomGenerator>

#include <limits>

namespace {

constexpr char kPrefix[] = "vorn-sk-";
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Leaves out the terminating NUL, which must never be drawn.
constexpr quint64 kAlphabetSize = sizeof(kAlphabet) - 1;
constexpr int kRandomLength = 24;

static_assert(sizeof(kPrefix) - 1 == 8);
static_assert(kAlphabetSize == 62);

// Draws above the largest multiple of the alphabet size would favour the
// first characters; they are drawn again.
quint64 uniformIndex()
{
    // The remainder here is 15, so the limit is a multiple of 62 and just the top 16 values are
    // drawn again.
    constexpr quint64 limit = std::numeric_limits<quint64>::max() - std::numeric_limits<quint64>::max() % kAlphabetSize;
    for (;;) {
        const quint64 draw = QRandomGenerator::system()->generate64();
        if (draw < limit)
            return draw % kAlphabetSize;
    }
}

}

QString APIKeyGenerator::random()
{
    QString key = QString::fromLatin1(kPrefix);
    for (int i = 0; i < kRandomLength; ++i)
        key += QLatin1Char(kAlphabet[uniformIndex()]);
    return key;
}

QString APIKeyGenerator::prefix() { return QString::fromLatin1(kPrefix); }
