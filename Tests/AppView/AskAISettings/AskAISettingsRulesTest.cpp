/*
 * Checks the Ask AI settings rules as plain calls on values, with no widget or server involved.
 * Model replies go through AskAIModelLists::from, while static functions of the view models and
 * row states turn lists, preferences and typed text into options, hints and flags. Rules with many
 * inputs run as parameterized suites, where a case struct pairs the input with the expected
 * answer; the other tests build their inputs in place. No test changes shared state, so their
 * order does not matter.
 */
#include "AppView/ViewModels/AskAISettings/AskAIModelLists.h"
#include "AppView/ViewModels/AskAISettings/AskAIScreenVM.h"
#include "AppView/ViewModels/AskAISettings/AskAIServerSectionVM.h"
#include "AppView/ViewModels/AskAISettings/AskAIToolRowsState.h"
#include "AppView/ViewModels/AskAISettings/GPUPowerLimitRowState.h"
#include "AskAI/AskAIPrefs.h"

#include <gtest/gtest.h>

namespace {

// A flag is written only when its argument is true. With false the field stays as ModelDTO
// constructs it, so the rules also meet entries that do not mention the flag.
ModelDTO model(const char* id, std::optional<QString> type, bool isVirtual = false, bool voice = false)
{
    ModelDTO dto;
    dto.id = QString::fromUtf8(id);
    dto.modelType = std::move(type);
    if (isVirtual)
        dto.isVirtual = true;
    if (voice)
        dto.realtimeVoice = true;
    return dto;
}

TEST(AskAIModelRules, SortsOneReplyIntoChatVoiceAndVisionLists)
{
    // A missing or empty type counts as chat, but "LLM" matches nothing because types are compared
    // by case. Virtual entries drop out of the chat and voice lists, yet "virtual-vlm" still
    // counts as a vision model. "talker" lands in two lists, being an llm with realtime voice.
    QList<ModelDTO> reply{model("plain", std::nullopt),           model("empty-type", QString()),
                          model("virtual-llm", "llm", true),      model("virtual-vlm", "vlm", true),
                          model("embed", "embedding"),             model("talker", "llm", false, true),
                          model("seer", "vlm"),                    model("upper", "LLM"),
                          model("virtual-talker", "audio_sts", true, true), model("sts", "audio_sts", false, true)};
    // One entry carrying the flag is enough for the lists to report it.
    reply.first().gpuPowerLimitSupported = false;
    const AskAIModelLists lists = AskAIModelLists::from(reply);
    EXPECT_EQ(lists.models, (QStringList{"plain", "empty-type", "talker", "seer"}));
    EXPECT_EQ(lists.voiceModels, (QStringList{"talker", "sts"}));
    EXPECT_EQ(lists.visionModels, (QSet<QString>{"virtual-vlm", "seer"}));
    EXPECT_EQ(lists.gpuPowerLimitSupported, false);

    // An empty reply leaves GPU support unknown (nullopt) rather than false, and the row rules
    // below treat those two differently.
    const AskAIModelLists none = AskAIModelLists::from({});
    EXPECT_TRUE(none.models.isEmpty());
    EXPECT_TRUE(none.voiceModels.isEmpty());
    EXPECT_TRUE(none.visionModels.isEmpty());
    EXPECT_EQ(none.gpuPowerLimitSupported, std::nullopt);
}

struct OptionsCase {
    // nullopt means that no list is known; an empty list means a list arrived without models.
    std::optional<QStringList> models;
    QString current;
    QList<QPair<QString, QString>> expected;
};

class ModelOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(ModelOptions, PlaceholderThenTheSavedModelThenTheList)
{
    EXPECT_EQ(AskAIScreenVM::modelOptions(GetParam().models, GetParam().current), GetParam().expected);
}

const QPair<QString, QString> placeholder{QString(), QStringLiteral("Select model…")};

// With no list, "m" is offered under its own name. With the list {"a"}, "m" is put before "a" and
// marked as not installed. When the list holds "m", it keeps its place there and is not added
// twice. An empty saved model adds no entry of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelOptions,
    testing::Values(OptionsCase{std::nullopt, "m", {placeholder, {"m", "m"}}},
                    OptionsCase{QStringList{"a"}, "m", {placeholder, {"m", "m (not installed)"}, {"a", "a"}}},
                    OptionsCase{QStringList{"a", "m"}, "m", {placeholder, {"a", "a"}, {"m", "m"}}},
                    OptionsCase{QStringList{}, "", {placeholder}}));

TEST(AskAIModelRules, UnavailableHintFollowsModeAndAddress)
{
    AskAIPrefs prefs;
    EXPECT_EQ(AskAIScreenVM::modelsUnavailableHint(prefs), "Start the server to pick from installed models.");
    prefs.serverMode = AskAIServerMode::remote;
    EXPECT_EQ(AskAIScreenVM::modelsUnavailableHint(prefs), "Enter the other server's address to pick from its models.");
    // An ftp address gets the same hint as an empty one, since it cannot be used as a server
    // address. A bare host name is accepted and moves the hint on to reachability.
    prefs.remoteAddress = "ftp://host";
    EXPECT_EQ(AskAIScreenVM::modelsUnavailableHint(prefs), "Enter the other server's address to pick from its models.");
    prefs.remoteAddress = "studio.local";
    EXPECT_EQ(AskAIScreenVM::modelsUnavailableHint(prefs), "Can't reach the other server. Check its address and API key.");
}

TEST(AskAIModelRules, DefaultModelReadsImagesUnlessTheListSaysOtherwise)
{
    const QSet<QString> vision{"seer"};
    // Without a list, or without a chosen model, the answer is yes; a known list that lacks the
    // model is what turns it to no.
    EXPECT_TRUE(AskAIScreenVM::defaultModelReadsImages(std::nullopt, "plain"));
    EXPECT_TRUE(AskAIScreenVM::defaultModelReadsImages(vision, ""));
    EXPECT_TRUE(AskAIScreenVM::defaultModelReadsImages(vision, "seer"));
    EXPECT_FALSE(AskAIScreenVM::defaultModelReadsImages(vision, "plain"));
}

struct WattsCase {
    const char* text;
    std::optional<qint64> watts;
};

class WattsText : public testing::TestWithParam<WattsCase> {};

TEST_P(WattsText, WholeNumbersAreStoredUnclamped)
{
    EXPECT_EQ(GPUPowerLimitRowState::parseWatts(QString::fromUtf8(GetParam().text)), GetParam().watts);
}

// One leading sign is accepted, but blanks, fractions and a lone or doubled sign are not. Negative
// and very large watts pass through as typed, because parsing applies no range. The twenty nines
// do not fit in a qint64 and give nullopt instead of a wrapped number.
INSTANTIATE_TEST_SUITE_P(Cases, WattsText,
                         testing::Values(WattsCase{"+20", 20}, WattsCase{"12.5", std::nullopt}, WattsCase{"-3", -3},
                                         WattsCase{"", std::nullopt}, WattsCase{"0", 0}, WattsCase{"1500", 1500},
                                         WattsCase{"abc", std::nullopt}, WattsCase{" 5", std::nullopt},
                                         WattsCase{"+", std::nullopt}, WattsCase{"+-4", std::nullopt},
                                         WattsCase{"99999999999999999999", std::nullopt}));

TEST(GPUPowerLimitRow, AnUnsupportedGPULocksOnlyAnOffSwitch)
{
    const QString sub = "Caps GPU power.";
    // The arguments are support, whether the limit is on, and the usual sublabel.
    EXPECT_TRUE(GPUPowerLimitRowState::make(false, std::nullopt, sub).switchEnabled);
    EXPECT_EQ(GPUPowerLimitRowState::make(false, std::nullopt, sub).sublabel, sub);
    // A limit that is already on stays switchable without GPU support, so it can still be turned
    // off.
    EXPECT_TRUE(GPUPowerLimitRowState::make(false, true, sub).switchEnabled);
    EXPECT_FALSE(GPUPowerLimitRowState::make(false, false, sub).switchEnabled);
    EXPECT_TRUE(GPUPowerLimitRowState::make(true, false, sub).switchEnabled);
    EXPECT_EQ(GPUPowerLimitRowState::make(true, false, sub).sublabel, "This computer's GPU does not support a power limit.");
}

TEST(AskAIToolRows, ScreenCaptureNeedsAVisionModelAndThePermission)
{
    AskAIToolPrefs tools;
    // After the preferences come whether the model has vision, whether these rows end their group,
    // and whether screen capture is permitted.
    EXPECT_FALSE(AskAIToolRowsState::make(tools, true, true, false).showsChoices);
    EXPECT_TRUE(AskAIToolRowsState::make(tools, true, true, false).switchRowIsLast);
    EXPECT_FALSE(AskAIToolRowsState::make(tools, true, false, false).switchRowIsLast);
    tools.enabled = true;
    tools.screenCapture = true;
    const AskAIToolRowsState noVision = AskAIToolRowsState::make(tools, false, true, false);
    EXPECT_TRUE(noVision.showsChoices);
    // The switch row ends the group only while the choices below it are hidden.
    EXPECT_FALSE(noVision.switchRowIsLast);
    EXPECT_FALSE(noVision.screenEnabled);
    EXPECT_EQ(noVision.screenDetail, "Needs a vision (VLM) model.");
    // The permission is missing here too, but the notice waits until a vision model makes the
    // permission matter.
    EXPECT_FALSE(noVision.showsScreenNotice);
    EXPECT_TRUE(AskAIToolRowsState::make(tools, true, true, false).showsScreenNotice);
    EXPECT_FALSE(AskAIToolRowsState::make(tools, true, true, true).showsScreenNotice);
}

struct ClearTextCase {
    const char* address;
    bool inTheClear;
};

class ClearText : public testing::TestWithParam<ClearTextCase> {};

TEST_P(ClearText, PlainHttpToAnotherHostWarns)
{
    EXPECT_EQ(AskAIServerSectionVM::sendsKeyInTheClear(QString::fromUtf8(GetParam().address)), GetParam().inTheClear);
}

// An address without a scheme is taken as http, so "studio" warns. Loopback names and addresses do
// not, whatever their case or port, and neither does https. Text that is no usable server address,
// such as "studio/v1", gives false as well.
INSTANTIATE_TEST_SUITE_P(Cases, ClearText,
                         testing::Values(ClearTextCase{"192.168.1.20", true}, ClearTextCase{"studio", true},
                                         ClearTextCase{"http://studio.local:9000", true},
                                         ClearTextCase{"localhost:8000", false}, ClearTextCase{"LOCALHOST", false},
                                         ClearTextCase{"127.0.0.1:8000", false}, ClearTextCase{"[::1]:8000", false},
                                         ClearTextCase{"https://studio.local", false}, ClearTextCase{"", false},
                                         ClearTextCase{"ftp://studio", false}, ClearTextCase{"studio/v1", false}));

}
