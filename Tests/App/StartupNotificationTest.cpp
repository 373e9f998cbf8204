// The "remove:" message that ends a launcher's startup notification names the
// id as the launcher wrote it; an id with a space, a quote or a backslash is
// quoted with those escaped, so the launcher reads back the same id.
#include "App/StartupNotification.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    const char* id;
    const char* message;
};

class StartupNotificationMessage : public ::testing::TestWithParam<MessageCase> {};

}

TEST_P(StartupNotificationMessage, NamesTheIdAsTheLauncherWroteIt)
{
    EXPECT_EQ(StartupNotification::removeMessage(QString::fromUtf8(GetParam().id)), QByteArray(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Ids, StartupNotificationMessage,
                         ::testing::Values(MessageCase {"panel-1234-host-vorn-0_TIME5678", "remove: ID=panel-1234-host-vorn-0_TIME5678"},
                                           MessageCase {"my launcher_TIME1", "remove: ID=\"my launcher_TIME1\""},
                                           MessageCase {"a\"b\\c", "remove: ID=\"a\\\"b\\\\c\""}));
