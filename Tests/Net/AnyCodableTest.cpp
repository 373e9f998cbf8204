/*
 * Pins how AnyCodable reads, writes and compares loosely typed JSON. The helpers read() and
 * written() pass text through RecordCoder, and the tests look at the kind, the typed accessors and
 * equality of what comes back. Two parameterised suites hold the tables for kinds and equality.
 * The remaining tests cover nested values, number output, encoding failures and maps held inside a
 * record.
 */
#include "Net/DTO/AnyCodable.h"
#include "Net/RecordCoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Kind = AnyCodable::Kind;

AnyCodable read(const char* json) { return RecordCoder::decode<AnyCodable>(QByteArray(json)); }
// Callers may pass a plain double, as in written(2.0), which converts to AnyCodable implicitly.
QString written(const AnyCodable& value) { return QString::fromUtf8(RecordCoder::encode(value)); }

struct KindCase {
    const char* json;
    Kind kind;
};

class AnyCodableKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(AnyCodableKindTest, DecodesInTheFixedOrder)
{
    // The suite has no name generator, so the JSON text in the message is what identifies a
    // failing row.
    EXPECT_EQ(read(GetParam().json).kind(), GetParam().kind) << GetParam().json;
}

// A number's kind follows from its value, not its spelling: 1.0 and 1e3 are whole and become
// integers. 9223372036854775807 is the largest qint64, so one more turns floating, as does 1e20,
// which is whole but out of range.
INSTANTIATE_TEST_SUITE_P(Json, AnyCodableKindTest, testing::Values(
    KindCase{"null", Kind::null}, KindCase{"true", Kind::boolean}, KindCase{"1", Kind::integer},
    KindCase{"1.0", Kind::integer}, KindCase{"1e3", Kind::integer}, KindCase{"-12", Kind::integer},
    KindCase{"9223372036854775807", Kind::integer}, KindCase{"-9223372036854775808", Kind::integer},
    KindCase{"9223372036854775808", Kind::floating}, KindCase{"1.5", Kind::floating},
    KindCase{"2.5e-3", Kind::floating}, KindCase{"1e20", Kind::floating}, KindCase{"\"x\"", Kind::string},
    KindCase{"[]", Kind::array}, KindCase{"{}", Kind::map}));

TEST(AnyCodableTest, NumbersKeepTheirValue)
{
    EXPECT_EQ(read("1.0").integerValue(), 1);
    EXPECT_EQ(read("9223372036854775807").integerValue(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(read("1.5").floatValue(), 1.5);
    EXPECT_EQ(read("true").boolValue(), true);
    // The accessors do not convert between kinds: the integer 1 is neither true nor 1.0, and
    // asking for either gives an empty optional.
    EXPECT_FALSE(read("1").boolValue().has_value());
    EXPECT_FALSE(read("1").floatValue().has_value());
}

TEST(AnyCodableTest, NestedValuesRoundTripWithNullsKept)
{
    const AnyCodable value = read(R"({"a":null,"b":[1,"x",{"c":false}]})");
    const AnyCodable expected(AnyCodable::Map{
        {"a", nullptr},
        {"b", AnyCodable::Array{1, "x", AnyCodable::Map{{"c", false}}}}});
    EXPECT_EQ(value, expected);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The key "a" must be present with null, not dropped.
    EXPECT_EQ(RecordCoder::encodeValue(value).toObject(),
              (QJsonObject{{"a", QJsonValue::Null}, {"b", QJsonArray{1, "x", QJsonObject{{"c", false}}}}}));
    EXPECT_EQ(RecordCoder::decode<AnyCodable>(RecordCoder::encode(value)), value);
}

TEST(AnyCodableTest, FloatsAreWrittenInTheirShortestForm)
{
    EXPECT_EQ(written(2.0), "2");
    EXPECT_EQ(written(0.5), "0.5");
    EXPECT_EQ(written(1e20), "1e+20");
    EXPECT_EQ(written(0.1), "0.1");
    // A whole float comes back as an integer, which is a different value.
    const AnyCodable back = RecordCoder::decode<AnyCodable>(RecordCoder::encode(AnyCodable(2.0)));
    EXPECT_EQ(back.kind(), Kind::integer);
    EXPECT_NE(back, AnyCodable(2.0));
}

TEST(AnyCodableTest, NonFiniteFloatsFailEncoding)
{
    const AnyCodable inMap(AnyCodable::Map{{"temperature", std::nan("")}});
    try {
        RecordCoder::encode(inMap);
        // FAIL() returns from the test, so the path check below runs only when encoding threw.
        FAIL() << "encoded NaN";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.path(), "temperature");
    }
    EXPECT_THROW(RecordCoder::encode(AnyCodable(-std::numeric_limits<double>::infinity())), EncodingError);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct EqualityCase {
    const char* name;
    AnyCodable left;
    AnyCodable right;
    bool equal;
};

class AnyCodableEqualityTest : public testing::TestWithParam<EqualityCase> {};

TEST_P(AnyCodableEqualityTest, ComparesWithinOneKind)
{
    EXPECT_EQ(GetParam().left == GetParam().right, GetParam().equal);
}

// Kinds are compared before values, so 3 and 3.0 differ. Within a kind, NaN differs from itself,
// map order is irrelevant, and text is equal when canonically equivalent: one é matches e followed
// by a combining accent.
INSTANTIATE_TEST_SUITE_P(Pairs, AnyCodableEqualityTest, testing::Values(
    EqualityCase{"IntegerAndFloat", 3, 3.0, false},
    EqualityCase{"BooleanAndInteger", true, 1, false},
    EqualityCase{"NullAndNull", nullptr, AnyCodable(), true},
    EqualityCase{"EmptyMaps", AnyCodable::Map{}, AnyCodable::Map{}, true},
    EqualityCase{"EmptyArrayAndMap", AnyCodable::Array{}, AnyCodable::Map{}, false},
    EqualityCase{"SubsetMap", AnyCodable::Map{{"x", 1}}, AnyCodable::Map{{"x", 1}, {"y", 2}}, false},
    EqualityCase{"SameEntries", AnyCodable::Map{{"x", 1}, {"y", 2}}, AnyCodable::Map{{"y", 2}, {"x", 1}}, true},
    EqualityCase{"ArrayOrder", AnyCodable::Array{1, 2}, AnyCodable::Array{2, 1}, false},
    EqualityCase{"NaN", std::nan(""), std::nan(""), false},
    EqualityCase{"SignedZero", 0.0, -0.0, true},
    EqualityCase{"CanonicalText", QString::fromUtf8("caf\u00e9"), QString::fromUtf8("cafe\u0301"), true},
    EqualityCase{"DifferentText", "a", "b", false}),
    [](const testing::TestParamInfo<EqualityCase>& info) { return std::string(info.param.name); });

// Field names are converted to snake case on the wire, but keys of a map field are data and must
// not be: enableThinking stays as it is inside chat_template_kwargs.
struct WithSettings {
    QString name;
    QMap<QString, AnyCodable> chatTemplateKwargs;
    VORN_RECORD(WithSettings, name, chatTemplateKwargs)
};

TEST(AnyCodableTest, MapKeysInsideRecordsStayAsWritten)
{
    const WithSettings record{.name = "m", .chatTemplateKwargs = {{"enableThinking", true}, {"top_k", 4}}};
    const QJsonObject json = RecordCoder::encodeValue(record).toObject();
    EXPECT_EQ(json, (QJsonObject{{"name", "m"},
                                 {"chat_template_kwargs", QJsonObject{{"enableThinking", true}, {"top_k", 4}}}}));
    EXPECT_EQ(RecordCoder::decode<WithSettings>(RecordCoder::encode(record)), record);
}

} // namespace
