// The token for the next window that comes forward is used once: a later
// window that asks for nothing never comes forward with a token meant for an
// earlier request.
#include "Shared/PendingActivation.h"

#include <gtest/gtest.h>

TEST(PendingActivation, ATokenIsTakenOnceAndANewOfferReplacesTheOld)
{
    EXPECT_TRUE(PendingActivation::take().isEmpty()) << "a token before any offer";
    PendingActivation::offer({QStringLiteral("first"), QStringLiteral("id-1")});
    PendingActivation::offer({QStringLiteral("second"), {}});
    EXPECT_EQ(PendingActivation::take(), (ActivationToken {QStringLiteral("second"), {}}));
    EXPECT_TRUE(PendingActivation::take().isEmpty()) << "the token was used twice";
}
