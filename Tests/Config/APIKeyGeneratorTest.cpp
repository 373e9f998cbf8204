#include "Config/APIKeyGenerator.h"

#include <QSet>

#include <gtest/gtest.h>

#include <array>

namespace {

const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

TEST(APIKeyGenerator, keysHaveTheProductShapeAndDiffer)
{
    const QString first = APIKeyGenerator::random();
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString key = APIKeyGenerator::random();
        ASSERT_EQ(key.size(), 32);
        EXPECT_EQ(key.left(8), first.left(8));
        for (const QChar c : key.mid(8))
            ASSERT_TRUE(kAlphabet.contains(c)) << key.toStdString();
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 1000);
}

// Each character is equally likely at each position: a chi-square test per
// position, with a bound that a fair source exceeds about once in a million.
TEST(APIKeyGenerator, everyCharacterIsEquallyLikelyAtEveryPosition)
{
    constexpr int kKeys = 62 * 200;
    std::array<std::array<int, 62>, 24> counts {};
    for (int i = 0; i < kKeys; ++i) {
        const QString key = APIKeyGenerator::random();
        for (int position = 0; position < 24; ++position)
            ++counts[position][kAlphabet.indexOf(key.at(8 + position))];
    }
    const double expected = kKeys / 62.0;
    for (int position = 0; position < 24; ++position) {
        double chiSquare = 0;
        for (int count : counts[position])
            chiSquare += (count - expected) * (count - expected) / expected;
        EXPECT_LT(chiSquare, 125.0) << "position " << position;   // 61 degrees of freedom
    }
}

}
