/*
 * Checks which writes and removals through the shared Preferences object emit changed, and how
 * stored values read back as a number or a flag. Every test uses the same Preferences instance, so
 * the fixture empties QSettings before and after each one to keep them apart. Where a test needs a
 * value stored in a particular form, it writes through its own QSettings object instead and reads
 * it back through Preferences.
 */
#include "Shared/Preferences.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }
    Preferences& preferences = Preferences::shared();
};

TEST_F(PreferencesTest, SignalsOnlyARealChange)
{
    QSignalSpy changes(&preferences, &Preferences::changed);
    preferences.setValue(QStringLiteral("menubar.refreshInterval"), 2);
    preferences.setValue(QStringLiteral("menubar.refreshInterval"), 2);
    preferences.setValue(QStringLiteral("menubar.refreshInterval"), 3);
    preferences.remove(QStringLiteral("menubar.refreshInterval"));
    preferences.remove(QStringLiteral("menubar.refreshInterval"));
    // The three signals are the first write of 2, the change to 3 and the first removal; writing 2
    // again and removing an absent key stay silent.
    ASSERT_EQ(changes.size(), 3);
    for (const QList<QVariant>& change : changes)
        EXPECT_EQ(change.at(0).toString(), QStringLiteral("menubar.refreshInterval"));
}

TEST_F(PreferencesTest, AValueReadBackAsTextEqualsTheSameNumber)
{
    // What another process (or an earlier run) wrote comes back from the INI
    // file as text; writing the same number again is no change.
    QSettings().setValue(QStringLiteral("count"), QStringLiteral("2"));
    QSignalSpy changes(&preferences, &Preferences::changed);
    preferences.setValue(QStringLiteral("count"), 2);
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(PreferencesTest, ReadsNumbersAndFlagsInBothForms)
{
    struct Case {
        QVariant stored;
        std::optional<double> number;
        bool flag;
    };
    // The text "inf" must give no number even though Qt can parse it as one, yet it still counts
    // as a set flag.
    const Case cases[] = {
        {QVariant(2.5), 2.5, true},
        {QVariant(QStringLiteral("2.5")), 2.5, true},
        {QVariant(QStringLiteral(" 0 ")), 0.0, false},
        {QVariant(true), 1.0, true},
        {QVariant(QStringLiteral("true")), std::nullopt, true},
        {QVariant(QStringLiteral("false")), std::nullopt, false},
        {QVariant(QStringLiteral("inf")), std::nullopt, true},
        {QVariant(QStringLiteral("fast")), std::nullopt, false},
        {QVariant(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        QSettings().clear();
        // An invalid QVariant stands for a key that was never written, so the store stays empty
        // for that row.
        if (c.stored.isValid())
            QSettings().setValue(QStringLiteral("key"), c.stored);
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(preferences.number(QStringLiteral("key")), c.number);
        // The fallback is false, so a row that expects true shows that the stored value itself was
        // read as on.
        EXPECT_EQ(preferences.flag(QStringLiteral("key"), false), c.flag);
    }
}

}
