/*
 * Checks the logic behind the voice settings without building widgets. The speed tests call a
 * static function with a stored speed and a locale and compare the labels it returns. The other
 * tests drive one view model and read the outcome from the store, a fake talk controller, the
 * services and two callbacks. Some steps write preferences straight to the store, so the rule
 * about when a voice survives is also checked for changes made outside the view model.
 */
#include "AppView/ViewModels/AskAISettings/AskAIVoiceSectionVM.h"

#include "AppView/AppViewFixture.h"

#include "AskAI/AskAIStore.h"
#include "Support/FakeTalkAI.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

struct SpeedCase {
    double stored;
    QStringList labels;
};

class AskAIVoiceSpeedTest : public testing::TestWithParam<SpeedCase> {};

TEST_P(AskAIVoiceSpeedTest, OffersThePresetsAndAStoredSpeedInOrder)
{
    QStringList labels;
    for (const auto& option : AskAIVoiceSectionVM::speedOptions(GetParam().stored, QLocale(QLocale::English)))
        labels << option.second;
    EXPECT_EQ(labels, GetParam().labels);
}

const QString x = QString(QChar(0x00D7));

INSTANTIATE_TEST_SUITE_P(
    Speeds, AskAIVoiceSpeedTest,
    testing::Values(
        SpeedCase{1.0, {"0.8" + x, "0.9" + x, "1.0" + x, "1.1" + x, "1.25" + x, "1.5" + x}},
        SpeedCase{2.0, {"0.8" + x, "0.9" + x, "1.0" + x, "1.1" + x, "1.25" + x, "1.5" + x, "2.0" + x}},
        SpeedCase{0.85, {"0.8" + x, "0.85" + x, "0.9" + x, "1.0" + x, "1.1" + x, "1.25" + x, "1.5" + x}},
        SpeedCase{1.333, {"0.8" + x, "0.9" + x, "1.0" + x, "1.1" + x, "1.25" + x, "1.33" + x, "1.5" + x}}));

TEST(AskAIVoiceSpeedLocaleTest, ADecimalCommaLocaleWritesItsOwnSeparator)
{
    const auto options = AskAIVoiceSectionVM::speedOptions(1.25, QLocale(QLocale::German));
    // 1.25 is the fifth preset, so it sits at index 4 and nothing is inserted before it.
    EXPECT_EQ(options[4].second, "1,25" + x);
    EXPECT_EQ(options[4].first, 1.25);
}

class AskAIVoiceSectionVMTest : public testing::Test {
protected:
    // The order of these members matters: the store takes its path from fixture.home, and vm is
    // built from the services, the store and the fake, so it comes last and is destroyed first.
    AppViewFixture fixture;
    AskAIStore store{fixture.home.file(QStringLiteral("ask-ai.json"))};
    FakeTalkAI talk;
    QList<bool> textSuspensions;
    int guides = 0;
    AskAIVoiceSectionVM vm{*fixture.services, store, &talk, [this](bool on) { textSuspensions << on; },
                           [this] { ++guides; }};
};

TEST_F(AskAIVoiceSectionVMTest, ChangingTheModelEmptiesTheVoiceAndTheSameModelKeepsIt)
{
    store.update([](AskAIPrefs& prefs) {
        prefs.talk.model = QStringLiteral("a");
        prefs.talk.voice = QStringLiteral("ember");
    });
    EXPECT_EQ(store.prefs().talk.voice, QString());  // the model changed from empty to "a"

    // The model stays "a" in this update, so the voice is kept this time.
    store.update([](AskAIPrefs& prefs) { prefs.talk.voice = QStringLiteral("ember"); });
    vm.setModel(QStringLiteral("a"));
    EXPECT_EQ(store.prefs().talk.voice, QStringLiteral("ember"));
    vm.setModel(QStringLiteral("b"));
    EXPECT_EQ(store.prefs().talk.model, QStringLiteral("b"));
    EXPECT_EQ(store.prefs().talk.voice, QString());
}

TEST_F(AskAIVoiceSectionVMTest, AModelChangedWhileTheSectionIsHiddenKeepsTheVoice)
{
    store.update([](AskAIPrefs& prefs) { prefs.talk.voice = QStringLiteral("ember"); });
    vm.setShown(false);
    // The voice is only dropped for a model change made while the section is shown, so "b" keeps
    // it and "c" below empties it.
    vm.setModel(QStringLiteral("b"));
    vm.setShown(true);
    EXPECT_EQ(store.prefs().talk.voice, QStringLiteral("ember"));
    vm.setModel(QStringLiteral("c"));
    EXPECT_EQ(store.prefs().talk.voice, QString());
}

TEST_F(AskAIVoiceSectionVMTest, RecordingSuspendsBothShortcutsAndRegistersThemAfterwards)
{
    vm.setRecording(true);
    EXPECT_EQ(textSuspensions, QList<bool>{true});
    EXPECT_TRUE(talk.isHotKeySuspended());
    vm.setRecording(false);
    EXPECT_EQ(textSuspensions, (QList<bool>{true, false}));
    EXPECT_FALSE(talk.isHotKeySuspended());
    EXPECT_EQ(talk.appliedWhileSuspended, (QList<bool>{true, false}));
}

TEST_F(AskAIVoiceSectionVMTest, WarningsFollowTheMicrophoneAndAKnownEmptyList)
{
    EXPECT_TRUE(vm.showsMicrophoneWarning());
    vm.setMicrophone(MicrophoneAccess::State::denied);
    EXPECT_TRUE(vm.showsMicrophoneWarning());
    vm.setMicrophone(MicrophoneAccess::State::authorized);
    EXPECT_FALSE(vm.showsMicrophoneWarning());

    // Until setModels is called the list is unknown, which must not warn; only a list known to be
    // empty does.
    EXPECT_FALSE(vm.showsNoModelWarning());
    vm.setModels(QStringList{});
    EXPECT_TRUE(vm.showsNoModelWarning());
    vm.setModels(QStringList{QStringLiteral("voice")});
    EXPECT_FALSE(vm.showsNoModelWarning());
}

TEST_F(AskAIVoiceSectionVMTest, ButtonsLeadToTheGuideDownloadsAndTheAdvancedPage)
{
    vm.allowMicrophone();
    EXPECT_EQ(guides, 1);
    vm.openDownloads();
    EXPECT_EQ(fixture.services->requestedSection(), AppSection::downloads);
    vm.openAdvanced();
    EXPECT_EQ(fixture.services->askAIPage(), AskAIPage::voiceAdvanced);
}

}
