/*
 * Checks how PellamCache keeps the session value and how it tells others about a change. Values go
 * through a keyed archive into the user defaults, and the tests look at both ends: what the cache
 * returns and what bytes lie under the key. Storing and announcing are separate steps, since
 * refreshUserSession posts a notification and writes nothing. The tests share the KitTest fixture
 * and one sample session that holds a text, a number, a flag, an array and data.
 */
#include "kit/PellamCache.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/kit/KitTest.h"

#include <optional>

namespace {

using PellamCacheTest = KitTest;

const fnd::Value session = {
    {"userId", "10086"},
    {"name", "李华"},
    {"level", 3},
    {"vip", true},
    {"schools", {"北京大学", "清华大学"}},
    {"avatar", fnd::makeData({0x89, 0x50, 0x4e, 0x47})},
};

TEST_F(PellamCacheTest, TheSessionValueIsAKeyedArchiveOnDiskAndNothingRemovesIt)
{
    ASSERT_FALSE(PellamCache::getSessionValues());
    ASSERT_TRUE(PellamCache::setSessionValues(session));

    auto stored = fnd::UserDefaults::standard().dataForKey(PellamCache::userSessionKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(fnd::KeyedArchiver::unarchive(*stored), session);
    // Written when the turn ends: a store read afresh from the file then has it.
    testing_support::runUntilIdle();
    fnd::UserDefaults::resetStandard();
    EXPECT_EQ(PellamCache::getSessionValues(), session);

    // Storing no value removes the entry itself; the checks below look for the key in memory and
    // again after a fresh read of the file.
    ASSERT_TRUE(PellamCache::setSessionValues(std::nullopt));
    EXPECT_FALSE(PellamCache::getSessionValues());
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(PellamCache::userSessionKey));
    testing_support::runUntilIdle();
    fnd::UserDefaults::resetStandard();
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(PellamCache::userSessionKey));
}

TEST_F(PellamCacheTest, OnlyDictionariesArraysTextsNumbersAndDataAreStoredOrRead)
{
    // A date and a null are the kinds refused, alone or nested: the date stands by itself and
    // inside a dictionary, the null inside a dictionary and an array. One foreign element is
    // enough to refuse the whole value.
    const std::vector<fnd::Value> foreign = {
        fnd::makeDate(1700000000),
        fnd::Value{{"when", fnd::makeDate(1700000000)}},
        fnd::Value{{"name", nullptr}},
        fnd::Value::array({"a", nullptr}),
    };
    for (const auto& value : foreign) {
        SCOPED_TRACE(value.dump());
        // The previous round left a foreign archive under the key, so a good session has to be
        // stored again before the refusal can be seen to keep it.
        ASSERT_TRUE(PellamCache::setSessionValues(session));
        // Refused when stored through the kit: the earlier value stays.
        EXPECT_FALSE(PellamCache::setSessionValues(value));
        EXPECT_EQ(PellamCache::getSessionValues(), session);
        // Reads as no value when such an archive is found under the key.
        fnd::UserDefaults::standard().setData(PellamCache::userSessionKey, fnd::KeyedArchiver::archivedData(value));
        EXPECT_FALSE(PellamCache::getSessionValues());
    }
    // Neither bytes that are no archive nor an entry of another type may surface as a session;
    // both read as no value.
    fnd::UserDefaults::standard().setData(PellamCache::userSessionKey, {'n', 'o', 't'});
    EXPECT_FALSE(PellamCache::getSessionValues());
    fnd::UserDefaults::standard().setString(PellamCache::userSessionKey, "text, not data");
    EXPECT_FALSE(PellamCache::getSessionValues());
}

TEST_F(PellamCacheTest, AnyKeyGoesThroughTheSameArchiveSteps)
{
    const auto& cache = PellamCache::shareInstance();
    ASSERT_TRUE(cache->privateSetObjectForKey(fnd::Value{1, 2, 3}, "recentIds"));
    EXPECT_EQ(cache->privateObjectForKey("recentIds"), (fnd::Value{1, 2, 3}));
    // The key passed in is the one used: writing under another key leaves the session entry empty.
    EXPECT_FALSE(cache->privateObjectForKey(PellamCache::userSessionKey));
}

TEST_F(PellamCacheTest, RefreshingPostsTheStoredValueFromTheSharedInstance)
{
    std::vector<fnd::Notification> posted;
    auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(
        PellamCache::globalUpdateUserNotification, [&](const fnd::Notification& note) { posted.push_back(note); });

    PellamCache::refreshUserSession(session);
    PellamCache::refreshUserSession(std::nullopt);

    // No run loop turn lies between the refresh calls and this check, so the observers have to be
    // called during the refresh itself.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].object, PellamCache::shareInstance());
    EXPECT_EQ(posted[0].userInfo, (fnd::Value{{PellamCache::userSessionKey, session}}));
    EXPECT_EQ(posted[1].object, PellamCache::shareInstance());
    EXPECT_TRUE(posted[1].userInfo.is_null());
    EXPECT_FALSE(fnd::UserDefaults::standard().objectForKey(PellamCache::userSessionKey));
}

TEST_F(PellamCacheTest, TheResponseBlockIsCalledOnceAtOnceAndNotRegistered)
{
    std::vector<std::string> names;
    PellamCache::notificationResponseWithBlock([&](const std::string& name) { names.push_back(name); });
    EXPECT_EQ(names, std::vector<std::string>{"PellamCacheGlobalUpdateUserNotification"});
    // A block kept as an observer would be called by this post and make the count 2.
    PellamCache::refreshUserSession(session);
    EXPECT_EQ(names.size(), 1u);
}

} // namespace
