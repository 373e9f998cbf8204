/*
 * Checks that JSON text survives being parsed into a CBOR tree and written out again. A table of
 * inputs is parsed, printed, stripped of layout and compared with the expected text, and the
 * printed text must parse to the same tree. Two further tests cover input that has to be refused
 * with a VornError: malformed text and nesting that is far too deep.
 */
#include "Config/JsonText.h"

#include "Shared/VornError.h"

#include <QCborMap>

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    const char* input;
    const char* written;   // compacted: the pretty text with its layout removed
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.input; }

// Drops spaces and line feeds outside strings and keeps those inside. A quote switches between the
// two states unless a backslash stands before it, so in "a\"b c" the space stays.
QByteArray compact(QByteArray text)
{
    QByteArray out;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\'))
            inString = !inString;
        if (inString || (c != ' ' && c != '\n'))
            out += c;
    }
    return out;
}

class JsonTextRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(JsonTextRoundTrip, keepsKindsOrderAndText)
{
    const QByteArray written = JsonText::pretty(JsonText::parse(GetParam().input));
    EXPECT_EQ(compact(written), QByteArray(GetParam().written));
    // What it writes reads back as the same tree.
    EXPECT_EQ(JsonText::parse(written), JsonText::parse(GetParam().input));
}

// Reals and integers stay apart: 1.0 keeps its fraction and 1 gains none. 9007199254740993 is 2^53
// + 1, which a double cannot hold, so it must pass through as an integer. Of two equal keys the
// later value wins.
INSTANTIATE_TEST_SUITE_P(Cases, JsonTextRoundTrip, ::testing::Values(
    RoundTrip{R"({"real": 1.0, "int": 1, "zero": 0.0, "neg": -2.50})", R"({"real":1.0,"int":1,"zero":0.0,"neg":-2.5})"},
    RoundTrip{R"({"big": 9007199254740993, "min": -9223372036854775808})", R"({"big":9007199254740993,"min":-9223372036854775808})"},
    RoundTrip{R"([1e2, 2.5E-3, 1e300, 0.1])", R"([100.0,0.0025,1e+300,0.1])"},
    RoundTrip{R"({"z": {}, "a": [], "m": [true, false, null]})", R"({"z":{},"a":[],"m":[true,false,null]})"},
    RoundTrip{R"({"s": "a\"b\\c\/d\n\t\u0001 é \ud83d\ude00"})", "{\"s\":\"a\\\"b\\\\c/d\\n\\t\\u0001 é 😀\"}"},
    RoundTrip{R"({"dup": 1, "dup": 2})", R"({"dup":2})"}));

TEST(JsonText, rejectsInvalidText)
{
    for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "01", "1.", "-", "{\"a\" 1}", "tru", "\"\\x\"",
                            "\"\\ud800\"", "\"a\nb\"", "1 2", "1e999", "\"\xff\"", "{1:2}"}) {
        EXPECT_THROW(JsonText::parse(bad), VornError) << bad;
    }
}

TEST(JsonText, rejectsRunawayNesting)
{
    // The parser has to give up with an error before the depth exhausts the stack; 100 levels must
    // still be accepted.
    EXPECT_THROW(JsonText::parse(QByteArray(100000, '[')), VornError);
    EXPECT_NO_THROW(JsonText::parse(QByteArray(100, '[') + QByteArray(100, ']')));
}

}
