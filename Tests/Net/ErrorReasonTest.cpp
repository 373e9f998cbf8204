/*
 * Runs errorReason over sample error descriptions and compares the text it returns with the text
 * to be shown. Each table row becomes one run of the single test body, so a new reply shape needs
 * only a new row. A row whose two strings are equal pins the fallback, where the input comes back
 * unchanged.
 */
#include "Net/ErrorReason.h"

#include <gtest/gtest.h>

namespace {

struct ReasonCase {
    const char* description;
    const char* shown;
};

class ErrorReasonTest : public testing::TestWithParam<ReasonCase> {};

TEST_P(ErrorReasonTest, LeadsWithTheReasonTheReplyGives)
{
    // Both strings go through fromUtf8, so rows may hold UTF-8 text.
    EXPECT_EQ(errorReason(QString::fromUtf8(GetParam().description)), QString::fromUtf8(GetParam().shown));
}

// When a reason is found, the "HTTP nnn: " prefix goes with the JSON. A "detail" list yields its
// "msg" texts joined by newlines, without "loc".
INSTANTIATE_TEST_SUITE_P(
    Replies, ErrorReasonTest,
    testing::Values(
        ReasonCase {R"(HTTP 409: {"detail": "Profile 'fast' already exists"})", "Profile 'fast' already exists"},
        ReasonCase {R"(HTTP 400: {"success": false, "message": "Memory Limit must be at least 1"})",
                    "Memory Limit must be at least 1"},
        ReasonCase {R"(HTTP 500: {"error": {"message": "engine crashed", "type": "server_error"}})", "engine crashed"},
        ReasonCase {R"(HTTP 422: {"detail": [{"loc": ["body", "ttl"], "msg": "must be positive"}, {"msg": "too long"}]})",
                    "must be positive\ntoo long"},
        // A lead-in of the screen's own is kept before the reason.
        ReasonCase {R"(Failed to start: HTTP 500: {"detail": "No space left on the disk"})",
                    "Failed to start: No space left on the disk"},
        // Nothing to lead with: the description stays as it is.
        ReasonCase {"HTTP 500: ", "HTTP 500: "},
        ReasonCase {"HTTP 502: <html><body>Bad gateway</body></html>", "HTTP 502: <html><body>Bad gateway</body></html>"},
        ReasonCase {R"(HTTP 500: {"detail": ""})", R"(HTTP 500: {"detail": ""})"},
        ReasonCase {R"(HTTP 404: {"models": []})", R"(HTTP 404: {"models": []})"},
        ReasonCase {"Connection refused", "Connection refused"},
        ReasonCase {"Not authenticated (no API key configured)", "Not authenticated (no API key configured)"}));

}
