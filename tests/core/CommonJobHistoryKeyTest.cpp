/*
 * Checks that the job history key is the bare "jobHistory" while nobody is signed in, and carries
 * the stored user's id, given as text or as a number, until logout.
 */
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CommonJobHistoryKey, EachSignedInUserHasAHistoryOfTheirOwn)
{
    EXPECT_EQ(Common::getJobHistoryKey(), "jobHistory");
    Common::setObjectToUserDefaultsWithKey({ { "userId", "1024" } }, UserDataManager::kUserDataKey);
    EXPECT_EQ(Common::getJobHistoryKey(), "jobHistory_1024");
    Common::setObjectToUserDefaultsWithKey({ { "userId", 77 } }, UserDataManager::kUserDataKey);
    EXPECT_EQ(Common::getJobHistoryKey(), "jobHistory_77");
    UserDataManager::sharedUserDataManager()->logout();
    EXPECT_EQ(Common::getJobHistoryKey(), "jobHistory");
}

} // namespace
