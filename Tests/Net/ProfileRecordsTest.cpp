/*
 * Decodes profile, template and preset replies from fixtures and inline JSON, and encodes request
 * bodies to check which keys they write. List and bundle replies are also encoded and decoded
 * again, so a field lost in either direction shows up as an inequality. Two parameterized suites
 * hold tables: one runs matchingTemplate over small profile lists, the other feeds broken JSON to
 * a decoder and compares the path of the field it fails on. The tests share only constant settings
 * maps and can run in any order.
 */
#include "Fixture.h"
#include "WireJson.h"

#include "Net/DTO/ApplyProfileResponse.h"
#include "Net/DTO/CreateProfileRequest.h"
#include "Net/DTO/CreateProfileResponse.h"
#include "Net/DTO/CreateTemplateRequest.h"
#include "Net/DTO/DeleteResponse.h"
#include "Net/DTO/PresetBundleDTO.h"
#include "Net/DTO/ProfileListResponse.h"
#include "Net/DTO/ProfileScope.h"
#include "Net/DTO/TemplateListResponse.h"
#include "Net/DTO/UpdateProfileRequest.h"
#include "Net/DTO/UpdateTemplateRequest.h"
#include "Net/DTO/UpdateTemplateResponse.h"
#include "Net/EnumRawValue.h"

#include <gtest/gtest.h>

namespace {

// Sets only the fields that matching and equality depend on here; everything else keeps its
// default, so two calls with the same arguments compare equal.
ProfileDTO profile(QString name, std::optional<QString> source, std::optional<AnyCodable::Map> settings)
{
    ProfileDTO p;
    p.name = std::move(name);
    // Copied from p.name and not from the parameter, which has already been moved from.
    p.displayName = p.name;
    p.sourceTemplate = std::move(source);
    p.settings = std::move(settings);
    return p;
}

// Same single key as in hot, different value (0.7 against 0.8), so a mismatch between the two can
// only come from comparing values.
const AnyCodable::Map warm{{QStringLiteral("temperature"), 0.7}};
const AnyCodable::Map hot{{QStringLiteral("temperature"), 0.8}};

TEST(ProfileRecords, ProfileListDecodesEveryFieldAndLeavesSettingsKeysAlone)
{
    const auto list = RecordCoder::decode<ProfileListResponse>(readFixture("Profiles/profile_list.json"));
    // An assertion rather than an expectation: it ends the test before at(0) and at(1) could index
    // past the end.
    ASSERT_EQ(list.profiles.size(), 2);
    const ProfileDTO& first = list.profiles.at(0);
    EXPECT_EQ(first.id(), "fast-coding");
    EXPECT_EQ(first.displayName, "Fast coding");
    EXPECT_EQ(first.sourceTemplate, "fast");
    EXPECT_EQ(first.exposeAsModel, true);
    EXPECT_EQ(first.modelId, "qwen3-8b:fast-coding");
    EXPECT_EQ(first.hasEngineFields, true);
    ASSERT_TRUE(first.settings);
    // AnyCodable equality tells integers from floats, so this also proves that 32768 was decoded
    // as an integer.
    EXPECT_EQ(first.settings->value("max_context_window"), AnyCodable(32768));
    EXPECT_EQ(first.settings->value("temperature"), AnyCodable(0.2));
    // The record's own keys are snake_case on the wire, but keys inside settings are data and must
    // pass through in their camelCase spelling.
    EXPECT_TRUE(first.settings->contains("enableThinking"));
    const ProfileDTO& second = list.profiles.at(1);
    // Without a value these fields stay unset; they do not become an empty string or an empty map.
    EXPECT_FALSE(second.description);
    EXPECT_FALSE(second.settings);

    // Read and written alike: a round trip keeps every field.
    EXPECT_EQ(RecordCoder::decode<ProfileListResponse>(RecordCoder::encode(list)), list);
}

TEST(ProfileRecords, OtherRepliesDecode)
{
    const auto templates = RecordCoder::decode<TemplateListResponse>(readFixture("Profiles/template_list.json"));
    ASSERT_EQ(templates.templates.size(), 2);
    EXPECT_EQ(templates.templates.at(0).isBuiltin, true);
    EXPECT_EQ(RecordCoder::decode<TemplateListResponse>(RecordCoder::encode(templates)), templates);

    const auto applied = RecordCoder::decode<ApplyProfileResponse>(readFixture("Profiles/apply_profile.json"));
    EXPECT_EQ(applied.modelId, "qwen3-8b");
    EXPECT_TRUE(applied.settings.value("ane_prefill").isNull());

    const auto created = RecordCoder::decode<CreateProfileResponse>(readFixture("Profiles/create_profile.json"));
    EXPECT_EQ(created.profile.name, "fast-coding");
    const auto updated = RecordCoder::decode<UpdateTemplateResponse>(readFixture("Profiles/update_template.json"));
    // The member ends in an underscore because template is a C++ keyword.
    EXPECT_EQ(updated.template_.displayName, "Creative 2");

    // The name is optional in this reply, so the flag alone must decode; a name without the flag
    // is an error, as the malformed table shows.
    const auto deleted = RecordCoder::decode<DeleteResponse>(QByteArray(R"({"deleted": true})"));
    EXPECT_TRUE(deleted.deleted);
    EXPECT_FALSE(deleted.name);
    // An empty list is a valid reply, while a missing profiles key is not.
    EXPECT_TRUE(RecordCoder::decode<ProfileListResponse>(QByteArray(R"({"profiles": []})")).profiles.isEmpty());
}

// Record equality is stricter than matchingTemplate: absent and empty settings differ here, yet
// the AbsentMatchesEmpty case below treats them as a match.
TEST(ProfileRecords, EqualityTellsAbsentSettingsFromEmptyOnes)
{
    EXPECT_NE(profile("a", "t", std::nullopt), profile("a", "t", AnyCodable::Map()));
    // The integer 1 and the float 1.0 are numerically equal but of different kinds, which is
    // enough to make the records unequal.
    EXPECT_NE(profile("a", "t", AnyCodable::Map{{"x", 1}}), profile("a", "t", AnyCodable::Map{{"x", 1.0}}));
    EXPECT_EQ(profile("a", "t", warm), profile("a", "t", warm));
}

struct MatchCase {
    const char* name;
    ProfileDTO own;
    // Order matters, because the first template that fits is the one returned.
    QList<ProfileDTO> templates;
    int expectedIndex; // -1: no match
};

class MatchingTemplateTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchingTemplateTest, FindsTheTemplateWhoseSettingsStillMatch)
{
    const MatchCase& c = GetParam();
    const std::optional<ProfileDTO> match = c.own.matchingTemplate(c.templates);
    if (c.expectedIndex < 0) {
        // The message is evaluated only when the check fails, that is when match holds a value, so
        // an empty optional is never dereferenced.
        EXPECT_FALSE(match) << match->name.toStdString();
    } else {
        ASSERT_TRUE(match);
        // Compares the whole record, so templates with equal names and settings can still be told
        // apart by their other fields.
        EXPECT_EQ(*match, c.templates.at(c.expectedIndex));
    }
}

// A match needs the source name, compared with its case, and equal settings. In FirstEqualWins,
// index 0 has the right name but temperature 0.8, so the search must go on; indexes 1 and 2 both
// fit and differ only in their source, "x" or "y", which proves that 1 is returned. The closing
// lambda names each test after its case, and googletest needs those names to be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, MatchingTemplateTest, testing::Values(
    MatchCase{"SameSettings", profile("p", "fast", warm), {profile("fast", std::nullopt, warm)}, 0},
    MatchCase{"EditedSettings", profile("p", "fast", warm), {profile("fast", std::nullopt, hot)}, -1},
    MatchCase{"NameComparedExactly", profile("p", "fast", warm), {profile("Fast", std::nullopt, warm)}, -1},
    MatchCase{"AbsentMatchesAbsent", profile("p", "fast", std::nullopt), {profile("fast", std::nullopt, std::nullopt)}, 0},
    MatchCase{"AbsentMatchesEmpty", profile("p", "fast", std::nullopt), {profile("fast", std::nullopt, AnyCodable::Map())}, 0},
    MatchCase{"FirstEqualWins",
              profile("p", "fast", warm),
              {profile("fast", std::nullopt, hot), profile("fast", "x", warm), profile("fast", "y", warm)}, 1},
    MatchCase{"NoSourceMatchesNothing", profile("p", std::nullopt, warm), {profile("fast", std::nullopt, warm)}, -1},
    MatchCase{"IntegerIsNotFloat", profile("p", "n", AnyCodable::Map{{"k", 1}}),
              {profile("n", std::nullopt, AnyCodable::Map{{"k", 1.0}})}, -1}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(ProfileRecords, RequestsSendOnlyWhatTheyCarry)
{
    // Filled by position: the three empty members must leave no key in the body, while the two
    // false flags are still written.
    CreateProfileRequest create{QStringLiteral("p"), QStringLiteral("P"), {}, {}, {}, false, false};
    EXPECT_EQ(sortedKeys(encodedObject(create)),
              QStringList({"also_save_as_template", "display_name", "expose_as_model", "name"}));
    // toBool(true) yields true for a missing or non-boolean value, so only a real false on the
    // wire passes.
    EXPECT_FALSE(encodedObject(create).value("expose_as_model").toBool(true));

    create.settings = AnyCodable::Map{{QStringLiteral("enableThinking"), true}};
    EXPECT_TRUE(encodedObject(create).value("settings").toObject().contains("enableThinking"));

    UpdateProfileRequest rename;
    rename.displayName = QStringLiteral("New label");
    // Fields that were not set are left out rather than sent as null or empty; the save flag goes
    // out even though nobody touched it.
    EXPECT_EQ(sortedKeys(encodedObject(rename)), QStringList({"also_save_as_template", "display_name"}));
    EXPECT_FALSE(encodedObject(rename).value("also_save_as_template").toBool(true));

    UpdateProfileRequest expose;
    expose.exposeAsModel = true;
    EXPECT_EQ(sortedKeys(encodedObject(expose)), QStringList({"also_save_as_template", "expose_as_model"}));

    UpdateTemplateRequest renameTemplate;
    renameTemplate.displayName = QStringLiteral("New label");
    // Unlike a profile update, a template update carries no flag, so a single change gives a
    // single key.
    EXPECT_EQ(sortedKeys(encodedObject(renameTemplate)), QStringList({"display_name"}));
    renameTemplate.newName = QStringLiteral("n2");
    EXPECT_EQ(sortedKeys(encodedObject(renameTemplate)), QStringList({"display_name", "new_name"}));

    const CreateTemplateRequest template_{QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("d"), warm};
    EXPECT_EQ(sortedKeys(encodedObject(template_)), QStringList({"description", "display_name", "name", "settings"}));
}

TEST(ProfileRecords, ScopesHaveTheirRawValuesOnly)
{
    QStringList raw;
    // The comparison below depends on the order of allProfileScopes as well as on the texts.
    for (ProfileScope scope : allProfileScopes)
        raw.append(enumRawValue(scope));
    EXPECT_EQ(raw, QStringList({"preset", "global", "model"}));
    EXPECT_EQ(enumFromRawValue<ProfileScope>("global"), ProfileScope::global);
    // Raw values are compared with their case, and an unknown text gives no value instead of a
    // default.
    EXPECT_FALSE(enumFromRawValue<ProfileScope>("Global"));
}

TEST(PresetRecords, BundleDecodesWritesAndReadsBack)
{
    const auto bundle = RecordCoder::decode<PresetBundleDTO>(readFixture("Presets/preset_bundle.json"));
    EXPECT_EQ(bundle.version, 7);
    ASSERT_EQ(bundle.presets.size(), 2);
    EXPECT_EQ(bundle.presets.at(0).displayName, "Coding");
    EXPECT_EQ(bundle.presets.at(1).id(), "long_context");

    const QJsonObject written = encodedObject(bundle);
    const QJsonArray entries = written.value("presets").toArray();
    EXPECT_EQ(sortedKeys(entries.at(0).toObject()), QStringList({"description", "display_name", "name", "settings"}));
    // The second preset has no description, so its key is omitted and not written as null.
    EXPECT_EQ(sortedKeys(entries.at(1).toObject()), QStringList({"display_name", "name", "settings"}));
    EXPECT_EQ(RecordCoder::decode<PresetBundleDTO>(RecordCoder::encode(bundle)), bundle);
    EXPECT_TRUE(RecordCoder::decode<PresetBundleDTO>(QByteArray(R"({"version": 1, "presets": []})")).presets.isEmpty());
}

TEST(PresetRecords, EntriesCompareSettingsByKindNotKeyOrder)
{
    const auto a = RecordCoder::decode<PresetEntry>(
        QByteArray(R"({"name": "n", "display_name": "N", "settings": {"a": 1, "b": "x"}})"));
    const auto b = RecordCoder::decode<PresetEntry>(
        QByteArray(R"({"name": "n", "display_name": "N", "settings": {"b": "x", "a": 1}})"));
    const auto c = RecordCoder::decode<PresetEntry>(
        QByteArray(R"({"name": "n", "display_name": "N", "settings": {"a": 1.5, "b": "x"}})"));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Starts as a copy of a and changes only the setting from integer 1 to float 1.0, so the
    // inequality can come from nothing but the kind of number. The record c differs in value as
    // well.
    PresetEntry floatOne = a;
    floatOne.settings.insert(QStringLiteral("a"), 1.0);
    EXPECT_NE(a, floatOne);
}

// Each case brings its own decoder along with the JSON, so one test body covers replies of
// different types.
class ProfileMalformedTest : public testing::TestWithParam<MalformedReply> {};

TEST_P(ProfileMalformedTest, FailsNamingTheField)
{
    EXPECT_EQ(failurePath(GetParam().decode, GetParam().json), GetParam().path);
}

// Paths use wire names and zero-based indexes. In SecondEntryWithoutDisplayName the entries before
// and after the broken one are complete, so "presets[1].display_name" cannot come from reporting
// the first or last index. A value of the wrong type fails just as a missing one does: "yes" is
// not taken as a boolean.
INSTANTIATE_TEST_SUITE_P(Replies, ProfileMalformedTest, testing::Values(
    MalformedReply{"NoProfilesKey", decodeAs<ProfileListResponse>(), R"({})", "profiles"},
    MalformedReply{"ProfileWithoutDisplayName", decodeAs<ProfileListResponse>(),
                   R"({"profiles": [{"name": "a", "display_name": "A"}, {"name": "b"}]})", "profiles[1].display_name"},
    MalformedReply{"TextWhereBooleanExpected", decodeAs<ProfileListResponse>(),
                   R"({"profiles": [{"name": "a", "display_name": "A", "is_builtin": "yes"}]})", "profiles[0].is_builtin"},
    MalformedReply{"ListWhereProfileExpected", decodeAs<CreateProfileResponse>(), R"({"profile": []})", "profile"},
    MalformedReply{"DeleteWithoutFlag", decodeAs<DeleteResponse>(), R"({"name": "x"})", "deleted"},
    MalformedReply{"ApplyWithoutSettings", decodeAs<ApplyProfileResponse>(), R"({"model_id": "m"})", "settings"},
    MalformedReply{"BundleWithoutVersion", decodeAs<PresetBundleDTO>(), R"({"presets": []})", "version"},
    MalformedReply{"SecondEntryWithoutDisplayName", decodeAs<PresetBundleDTO>(),
                   R"({"version": 1, "presets": [{"name": "a", "display_name": "A", "settings": {}},
                       {"name": "b", "settings": {}}, {"name": "c", "display_name": "C", "settings": {}}]})",
                   "presets[1].display_name"}),
    [](const testing::TestParamInfo<MalformedReply>& info) { return std::string(info.param.name); });

} // namespace
