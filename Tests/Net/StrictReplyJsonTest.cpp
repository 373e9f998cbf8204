// A reply body that is not JSON is a decoding failure, even where a lenient
// reader would make a record of it.
#include "ClientHarness.h"

#include "Net/DTO/SimpleStatusResponse.h"
#include "Net/DecodingError.h"

#include <gtest/gtest.h>

namespace {

const QString kModel = QStringLiteral("strict-model");

struct BodyCase {
    const char* name;
    QString body;  // a status reply every field of which a lenient reader accepts
};

// googletest finds this by argument-dependent lookup, so a failed case prints its name and not the
// bytes of the struct.
void PrintTo(const BodyCase& body, std::ostream* out) { *out << body.name; }

// With "[-2.]" the body becomes {"success":true,"message":"ok","extra":[-2.]}. The rest is valid
// JSON, so a failure comes from the extra value alone.
QString statusReplyWith(const QString& extra)
{
    return QStringLiteral(R"({"success":true,"message":"ok","extra":%1})").arg(extra);
}

class StrictReplyJson : public testing::TestWithParam<BodyCase> {
protected:
    // One harness serves all cases of the suite; TearDown clears the faults, so no case meets the
    // body of the one before it.
    static void SetUpTestSuite() { s_admin = new ClientHarness(); }
    static void TearDownTestSuite() { delete s_admin; }
    void TearDown() override { s_admin->server->setFaults({}); }
    static inline ClientHarness* s_admin = nullptr;
};

TEST_P(StrictReplyJson, BodyThatIsNotJsonFailsToDecode)
{
    // The status is 200, so the failure has to come from decoding the body and not from an HTTP
    // error.
    s_admin->server->setFaults({{"POST /admin/api/models/" + kModel + "/load",
                                 QJsonObject{{"status", 200}, {"text", GetParam().body}}}});
    const std::exception_ptr failure = failureOf(s_admin->client.loadModel(kModel));
    ASSERT_TRUE(failure) << "decoded " << qPrintable(GetParam().body);
    try {
        // An exception of another type passes the handler below and fails the test.
        std::rethrow_exception(failure);
    } catch (const DecodingError& error) {
        EXPECT_TRUE(error.reason().startsWith("the body is not valid JSON")) << error.what();
    }
}

// The raw literals keep the backslash, so the reader meets an escape that JSON does not have. The
// plain literals put the control character itself into the string.
INSTANTIATE_TEST_SUITE_P(
    Bodies, StrictReplyJson,
    testing::Values(BodyCase{"FractionWithoutDigits", statusReplyWith("[-2.]")},
                    BodyCase{"FractionWithoutWholePart", statusReplyWith("[.2e-3]")},
                    BodyCase{"ExponentAfterBareDot", statusReplyWith("[2.e3]")},
                    BodyCase{"HexEscape", statusReplyWith(R"(["\x00"])")},
                    BodyCase{"BellEscape", statusReplyWith(R"(["\a"])")},
                    BodyCase{"RawTabInString", statusReplyWith("[\"a\tb\"]")},
                    BodyCase{"RawLineFeedInString", statusReplyWith("[\"a\nb\"]")},
                    BodyCase{"RawLineFeedInMessage", QStringLiteral("{\"success\":true,\"message\":\"o\nk\"}")}),
    [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

// The strict reader keeps what a lenient one kept: integers of 64 bits exactly.
TEST(StrictReplyJsonValues, IntegersOf64BitsStayExact)
{
    // The big value is 2^63 - 1. A double would round it to 2^63, so equality shows that it was
    // not read through one.
    const QJsonValue value = RecordCoder::parse(R"({"big":9223372036854775807,"small":-9223372036854775807})");
    EXPECT_EQ(value[QStringLiteral("big")].toInteger(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(value[QStringLiteral("small")].toInteger(), -std::numeric_limits<qint64>::max());
}

}
