/*
 * Checks the coder that turns C++ records into JSON and back, along with the rule that turns field
 * names into wire keys. Small probe records are declared here with the record macros, decoded from
 * literal JSON and encoded again, and the results, error texts and error paths are compared
 * exactly. Tables of cases drive the key rule and the strictness checks, while single tests cover
 * encoding, patch fields, explicit keys and bare values. Each test builds its own records and
 * passes nothing on to the next.
 */
#include "Fixture.h"
#include "Net/RecordCoder.h"
#include "Net/WireKey.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The order of the pairs shows in error texts: the "weekly" case below expects "is not one of
// session, alltime".
enum class Scope { session, alltime };
VORN_ENUM(Scope, {Scope::session, "session"}, {Scope::alltime, "alltime"})

struct ProbeItem {
    QString id;
    std::optional<qint64> value;
    VORN_RECORD(ProbeItem, id, value)
};

// Holds one field of each kind under test. Only name and count are required, so the shortest body
// that decodes is {"name":"a","count":1}; another required field would break nearly every literal
// in the tables below.
struct Probe {
    QString name;
    qint64 count = 0;
    std::optional<qint64> limit;
    std::optional<bool> flag;
    std::optional<double> ratio;
    std::optional<qint32> small;
    std::optional<Scope> scope;
    std::optional<QList<ProbeItem>> items;
    std::optional<QMap<QString, qint64>> perTier;
    VORN_RECORD(Probe, name, count, limit, flag, ratio, small, scope, items, perTier)
};

// Sets plain optionals beside a PatchField. An empty optional is simply not written, while a
// PatchField can also be written as null.
struct ProbePatch {
    std::optional<QString> logLevel;
    std::optional<double> samplingTopP;
    PatchField<qint64> idleTimeoutSeconds;
    VORN_RECORD(ProbePatch, logLevel, samplingTopP, idleTimeoutSeconds)
};

// Explicit keys are given as pairs of field name and wire key. modelID goes out as "modelId",
// where the rule would make it "model_id"; plain has no pair and follows the rule.
struct ServerNamed {
    QString modelID;
    std::optional<QString> plain;
    VORN_RECORD(ServerNamed, modelID, plain)
    VORN_RECORD_KEYS({"modelID", "modelId"})
};

QString text(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

// --- wire keys ---------------------------------------------------------------

struct KeyCase {
    const char* field;
    const char* key;
    // Kept apart from field because the rule loses the case of a run of capitals: modelID becomes
    // model_id, which reads back as modelId.
    const char* readBack;
};

class WireKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(WireKeyTest, ConvertsBothWays)
{
    // The way back starts from the expected key and not from the result of the first check, so a
    // fault in one direction does not hide the state of the other.
    const KeyCase& c = GetParam();
    EXPECT_EQ(WireKey::fromFieldName(QString::fromLatin1(c.field)), QString::fromLatin1(c.key));
    EXPECT_EQ(WireKey::toFieldName(QString::fromLatin1(c.key)), QString::fromLatin1(c.readBack));
}

// A new word starts at a capital after a small letter or digit, and at the last capital of a run
// when a small letter follows. So myURLProperty splits as my, url, property, but imageURLs splits
// as image, ur, ls and comes back as imageUrLs. Digits stay with the word before them, as in
// qwen35 and fp16.
INSTANTIATE_TEST_SUITE_P(Rule, WireKeyTest, testing::Values(
    KeyCase{"totalTokensServed", "total_tokens_served", "totalTokensServed"},
    KeyCase{"apiKeySet", "api_key_set", "apiKeySet"},
    KeyCase{"a8PrefillEnabled", "a8_prefill_enabled", "a8PrefillEnabled"},
    KeyCase{"qwen35AnePrefillCpuDownFraction", "qwen35_ane_prefill_cpu_down_fraction",
            "qwen35AnePrefillCpuDownFraction"},
    KeyCase{"deepseekV41EngramResidentBytes", "deepseek_v41_engram_resident_bytes",
            "deepseekV41EngramResidentBytes"},
    KeyCase{"e2eLatencyS", "e2e_latency_s", "e2eLatencyS"},
    KeyCase{"activationFp16Enabled", "activation_fp16_enabled", "activationFp16Enabled"},
    KeyCase{"remember", "remember", "remember"},
    KeyCase{"myURLProperty", "my_url_property", "myUrlProperty"},
    KeyCase{"modelID", "model_id", "modelId"},
    KeyCase{"imageURLs", "image_ur_ls", "imageUrLs"},
    KeyCase{"", "", ""},
    KeyCase{"_private", "_private", "_private"},
    KeyCase{"trailing_", "trailing_", "trailing_"}));

// Only the way from key to name is checked here, since several keys can give one name: both "a__b"
// and "a_b" stand for two words, and only one key can come out on the way back.
struct ReadCase {
    const char* key;
    const char* name;
};

class KeyToNameTest : public testing::TestWithParam<ReadCase> {};

TEST_P(KeyToNameTest, ReadsKeysAsTheRuleSays)
{
    EXPECT_EQ(WireKey::toFieldName(QString::fromLatin1(GetParam().key)), QString::fromLatin1(GetParam().name));
}

// Underscores at either end are kept and those between words are dropped: "__two_words__" gives
// "__twoWords__". A key of several words is lowercased before the capitals are set, so MAX_TOKENS
// gives maxTokens.
INSTANTIATE_TEST_SUITE_P(Rule, KeyToNameTest, testing::Values(
    ReadCase{"_", "_"}, ReadCase{"___", "___"},
    ReadCase{"camelCase", "camelCase"},    // one word: left as it stands
    ReadCase{"MAX_TOKENS", "maxTokens"},
    ReadCase{"__two_words__", "__twoWords__"},
    ReadCase{"a__b", "aB"},
    ReadCase{"_x_", "_x_"}));

// --- strictness --------------------------------------------------------------

struct DecodeCase {
    const char* name;
    const char* json;
    const char* error; // nullptr: decodes; otherwise the expected description
};

class StrictnessTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(StrictnessTest, AcceptsOrNamesTheField)
{
    const DecodeCase& c = GetParam();
    // A case without an error text ends here, so the code below can rely on c.error being a real
    // string.
    if (!c.error) {
        EXPECT_NO_THROW(RecordCoder::decode<Probe>(QByteArray(c.json)));
        return;
    }
    try {
        RecordCoder::decode<Probe>(QByteArray(c.json));
        FAIL() << "decoded although it should fail";
    } catch (const DecodingError& error) {
        // The whole description is compared, path and reason together. An exception of another
        // type is not caught here and fails the test by itself.
        EXPECT_EQ(error.description(), QString::fromUtf8(c.error));
    }
}

// 3.0 passes as a whole number and 3.5 does not. 1e20 lies beyond the 64-bit limit of about
// 9.2e18, while 4294967296 (2 to the 32nd) fits 64 bits but not the qint32 field, so it gets the
// range message instead. Paths use wire keys, list indexes from zero and map keys as sent, as in
// items[1].value and per_tier.Odd. A fault of the body as a whole has no path in front.
INSTANTIATE_TEST_SUITE_P(Replies, StrictnessTest, testing::Values(
    DecodeCase{"Minimal", R"({"name":"a","count":1})", nullptr},
    DecodeCase{"UnknownMembersIgnored", R"({"name":"a","count":1,"extra":{"x":[1]},"other_thing":null})", nullptr},
    DecodeCase{"NullOptionals", R"({"name":"a","count":1,"limit":null,"flag":null,"items":null})", nullptr},
    DecodeCase{"WholeFraction", R"({"name":"a","count":3.0})", nullptr},
    DecodeCase{"MissingRequired", R"({"name":"a"})", "count: missing required value"},
    DecodeCase{"NullRequired", R"({"name":null,"count":1})", "name: required value is null"},
    DecodeCase{"StringForInteger", R"({"name":"a","count":1,"limit":"5"})",
               "limit: expected a whole number, found a string"},
    DecodeCase{"Fraction", R"({"name":"a","count":3.5})",
               "count: expected a whole number within 64 bits, found the number 3.5"},
    DecodeCase{"BeyondSixtyFourBits", R"({"name":"a","count":1e20})",
               "count: expected a whole number within 64 bits, found the number 1e+20"},
    DecodeCase{"NumberForBoolean", R"({"name":"a","count":1,"flag":1})",
               "flag: expected a Boolean, found the number 1"},
    DecodeCase{"StringForDouble", R"({"name":"a","count":1,"ratio":"0.5"})",
               "ratio: expected a number, found a string"},
    DecodeCase{"ThirtyTwoBitRange", R"({"name":"a","count":1,"small":4294967296})",
               "small: 4294967296 is out of range (-2147483648 to 2147483647)"},
    DecodeCase{"UnknownRawValue", R"({"name":"a","count":1,"scope":"weekly"})",
               "scope: \"weekly\" is not one of session, alltime"},
    DecodeCase{"NestedPath", R"({"name":"a","count":1,"items":[{"id":"x"},{"id":"y","value":true}]})",
               "items[1].value: expected a whole number, found true"},
    DecodeCase{"NestedMissing", R"({"name":"a","count":1,"items":[{"value":2}]})", "items[0].id: missing required value"},
    DecodeCase{"MapValuePath", R"({"name":"a","count":1,"per_tier":{"safe_tier":1,"Odd":"x"}})",
               "per_tier.Odd: expected a whole number, found a string"},
    DecodeCase{"NotAnObject", R"([1,2])", "expected an object, found an array"},
    DecodeCase{"EmptyBody", "", "the body is empty, expected JSON"}),
    caseName<DecodeCase>);

TEST(RecordCoderTest, DecodesEveryKindOfField)
{
    // The count is the largest qint64, which a double cannot hold exactly, so reading integers
    // through a double would fail the first check. The ratio is sent as 1 to show that a whole
    // number is accepted for a double.
    const Probe probe = RecordCoder::decode<Probe>(QByteArray(
        R"({"name":"n","count":9223372036854775807,"limit":-12,"flag":false,"ratio":1,)"
        R"("small":7,"scope":"alltime","items":[{"id":"i"}],"per_tier":{"safe_tier":1,"camelKey":2}})"));
    EXPECT_EQ(probe.count, std::numeric_limits<qint64>::max());
    EXPECT_EQ(probe.limit, -12);
    EXPECT_EQ(probe.flag, false);
    EXPECT_EQ(probe.ratio, 1.0);
    EXPECT_EQ(probe.small, 7);
    EXPECT_EQ(probe.scope, Scope::alltime);
    ASSERT_TRUE(probe.items.has_value());
    EXPECT_EQ(probe.items->at(0), (ProbeItem{.id = "i", .value = std::nullopt}));
    // Map keys are data and not field names, so safe_tier and camelKey both come through
    // unchanged.
    const QMap<QString, qint64> expectedTiers{{"safe_tier", 1}, {"camelKey", 2}};
    EXPECT_EQ(probe.perTier, expectedTiers);
}

TEST(RecordCoderTest, MalformedJsonFailsWithAReason)
{
    try {
        RecordCoder::decode<Probe>(QByteArray(R"({"name": "a",)"));
        FAIL() << "decoded malformed JSON";
    } catch (const DecodingError& error) {
        // The text breaks off inside the object, so the failure belongs to the body and not to a
        // field. Only the start of the reason is compared, which leaves the words after it free to
        // vary.
        EXPECT_TRUE(error.path().isEmpty());
        EXPECT_TRUE(error.reason().startsWith("the body is not valid JSON")) << error.what();
    }
}

// --- encoding ----------------------------------------------------------------

TEST(RecordCoderTest, EncodesSnakeKeysAndLeavesAbsentOptionalsOut)
{
    Probe probe;
    probe.name = "n";
    probe.count = 2;
    probe.ratio = 0.5;
    probe.scope = Scope::session;
    probe.perTier = QMap<QString, qint64>{{"camelKey", 1}};
    const QJsonObject json = RecordCoder::encodeValue(probe).toObject();
    // limit, flag, small and items were never set and must have no member at all, not even null.
    // Objects are compared without regard to member order.
    EXPECT_EQ(json, (QJsonObject{{"name", "n"}, {"count", 2}, {"ratio", 0.5}, {"scope", "session"},
                                 {"per_tier", QJsonObject{{"camelKey", 1}}}}));
    EXPECT_EQ(RecordCoder::decode<Probe>(RecordCoder::encode(probe)), probe);
}

TEST(RecordCoderTest, PatchFieldHasThreeStates)
{
    ProbePatch patch;
    // A default PatchField is absent and writes nothing, null() writes null, and an assigned value
    // writes that value.
    EXPECT_EQ(text(RecordCoder::encode(patch)), "{}");
    patch.idleTimeoutSeconds = PatchField<qint64>::null();
    EXPECT_EQ(text(RecordCoder::encode(patch)), R"({"idle_timeout_seconds":null})");
    patch.idleTimeoutSeconds = 600;
    patch.samplingTopP = 0.9;
    EXPECT_EQ(RecordCoder::encodeValue(patch).toObject(),
              (QJsonObject{{"idle_timeout_seconds", 600}, {"sampling_top_p", 0.9}}));
    // Absent and null must stay unequal, or a request to clear a setting could not be told from
    // one that leaves it alone. Zero is an ordinary value and must not count as null either.
    EXPECT_NE(PatchField<qint64>(), PatchField<qint64>::null());
    EXPECT_NE(PatchField<qint64>(0), PatchField<qint64>::null());
}

TEST(RecordCoderTest, PatchFieldDecodesAllThreeStates)
{
    // A missing member reads as absent and an explicit null as null, whereas a plain optional ends
    // up empty in both cases.
    EXPECT_TRUE(RecordCoder::decode<ProbePatch>(QByteArray("{}")).idleTimeoutSeconds.isAbsent());
    EXPECT_TRUE(RecordCoder::decode<ProbePatch>(QByteArray(R"({"idle_timeout_seconds":null})"))
                    .idleTimeoutSeconds.isNull());
    EXPECT_EQ(RecordCoder::decode<ProbePatch>(QByteArray(R"({"idle_timeout_seconds":5})")).idleTimeoutSeconds,
              PatchField<qint64>(5));
}

TEST(RecordCoderTest, NonFiniteNumbersFailEncodingWithTheirPath)
{
    // JSON has no way to write NaN or infinity, so the encoder has to refuse them. The empty list
    // set below is a valid value and must not be the one blamed.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        Probe probe;
        probe.name = "n";
        probe.items = QList<ProbeItem>{};
        probe.ratio = bad;
        try {
            RecordCoder::encode(probe);
            FAIL() << "encoded " << bad;
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.path(), "ratio");
        }
    }
}

TEST(RecordCoderTest, ExplicitKeysAreWrittenAndMatchedAsGiven)
{
    const ServerNamed record{.modelID = "m", .plain = "p"};
    EXPECT_EQ(RecordCoder::encodeValue(record).toObject(), (QJsonObject{{"modelId", "m"}, {"plain", "p"}}));
    EXPECT_EQ(RecordCoder::decode<ServerNamed>(QByteArray(R"({"modelId":"m","plain":"p"})")), record);
    // Once a key is given explicitly, the one the rule would make no longer matches. "model_id" is
    // then an unknown member, and the decode fails because the required modelID is missing.
    EXPECT_THROW(RecordCoder::decode<ServerNamed>(QByteArray(R"({"model_id":"m"})")), DecodingError);
}

// Key names are worked out once per thread and remembered; a flood of keys
// never seen before empties that memory without changing what a record reads.
TEST(RecordCoderTest, ReadsTheSameFieldsAfterAFloodOfUnknownKeys)
{
    // "per_tier" and "perTier" both lead to the field perTier. A QJsonObject keeps its keys
    // sorted, and 'T' comes before '_', so "perTier" is first even though the text has it second.
    const QByteArray known = R"({"name":"n","count":3,"per_tier":{"a":1},"perTier":{"b":2}})";
    const Probe before = RecordCoder::decode<Probe>(known);
    // Two keys of one name: the first in the object's order ("perTier") is read.
    EXPECT_EQ(before.perTier, (QMap<QString, qint64>{{"b", 2}}));
    // name and count are there so that the flood itself decodes as a Probe; the ten thousand other
    // members are unknown and ignored.
    QJsonObject flood{{"name", "f"}, {"count", 1}};
    for (int i = 0; i < 10000; ++i)
        flood.insert(QStringLiteral("unknown_key_%1").arg(i), i);
    EXPECT_EQ(RecordCoder::decode<Probe>(QJsonDocument(flood).toJson()).count, 1);
    EXPECT_EQ(RecordCoder::decode<Probe>(known), before);
    // A second record type is read as well, so the check does not rest on the keys of Probe alone.
    const QByteArray patch = R"({"idle_timeout_seconds":7,"sampling_top_p":0.5})";
    EXPECT_EQ(RecordCoder::decode<ProbePatch>(patch).idleTimeoutSeconds, PatchField<qint64>(7));
    EXPECT_EQ(RecordCoder::decode<ProbePatch>(patch).samplingTopP, 0.5);
}

TEST(RecordCoderTest, ServesBareValuesAndCollections)
{
    EXPECT_EQ(text(RecordCoder::encode(QList<qint64>{1, 2})), "[1,2]");
    EXPECT_EQ(text(RecordCoder::encode(QString("x"))), "\"x\"");
    EXPECT_EQ(RecordCoder::decode<double>(QByteArray("2.5")), 2.5);
    // Text left over after a complete value is an error; the decoder must not stop at the 1 and
    // return it.
    EXPECT_THROW(RecordCoder::decode<qint64>(QByteArray("1 2")), DecodingError);
}

} // namespace
