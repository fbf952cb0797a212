/*
 * Runs a user session against a loopback service and checks what lands in user defaults, which
 * requests go out and which number a call returns. The fixture arranges answers for a complete
 * sign-in; a test then replaces single replies with service.on, or ends the service with stop(),
 * before it calls the session. A password sign-in goes from the login call to the record, then to
 * the lists and the avatar, and a failure in the first two steps leaves the stored session as it
 * was. Some tests first plant another user's values, so that leftovers show.
 */
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/CookieStore.h"
#include "platform/net/URLCache.h"
#include "service/RequestCall.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/service/RequestTable.h"
#include "tests/support/TestSupport.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using loopback::Reply;

// The stored values that make up a signed-in session: snapshot() compares them together, and the
// logout test expects each to be gone. The chosen city has its own key, kCityDataKey, and is not
// among them.
const char* const kSessionKeys[] = { UserDataManager::kUserDataKey, UserDataManager::kEduDataKey,
                                     UserDataManager::kExpDataKey, UserDataManager::kWorkDataKey,
                                     UserDataManager::kHeadImageKey };

// The loopback service as the service root, answering a whole sign-in of user 1024, and the
// traffic table of the packaged database.
class UserDataManagerTest : public request_table::RequestService {
protected:
    void SetUp() override
    {
        // The base brings up the service used below, so it runs first. A fatal assertion inside it
        // returns only from that function; without the check the rest would run on a half-prepared
        // fixture.
        RequestService::SetUp();
        if (HasFatalFailure())
            return;
        // The avatar's address comes from the service, so the empty imgUrl is filled in here,
        // before the record becomes the reply to /join/getBaseInfo.
        record["imgUrl"] = service.url("/avatar.png");
        // The encoded bytes are kept, so that tests can compare the stored avatar byte for byte.
        // At 3 by 3 pixels it also differs in size from the 2 by 2 packaged picture in
        // AvatarResetAndReload.
        avatar = *gfx::Image::filled(gfx::Color::fromRgb255(200, 10, 10), { 3, 3 }).pngData();
        service.onPath("/avatar.png", Reply::raw(std::string(avatar.begin(), avatar.end()), "image/png"));
        service.on("/user/login", Reply::success({ { "userId", "1024" }, { "firstLogin", "0" } }));
        service.on("/join/getBaseInfo", Reply::success(record));
        service.on("/resume/edu/list", Reply::success(eduList));
        // This list arrives wrapped in an object under "list", while the other two are the bare
        // data of their replies. What the tests expect in the store is the inner array.
        service.on("/resume/practice/list", Reply::success({ { "list", practiceList } }));
        service.on("/resume/work/list", Reply::success(workList));
    }

    // Gives null for a key that holds nothing, which is how the tests recognise a value that was
    // removed or never stored.
    static fnd::Value stored(const char* key) { return Common::objectFromUserDefaults(key); }

    // Another user's session, as an earlier sign-in left it.
    static void storeEarlierSession()
    {
        // User 9 and the short marker values differ from what the service answers, so a value that
        // a sign-in neither replaced nor removed shows up in a comparison.
        Common::setObjectToUserDefaultsWithKey({ { "userId", "9" } }, UserDataManager::kUserDataKey);
        Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ "edu" }), UserDataManager::kEduDataKey);
        Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ "exp" }), UserDataManager::kExpDataKey);
        Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ "work" }), UserDataManager::kWorkDataKey);
        Common::setObjectToUserDefaultsWithKey(fnd::makeData({ 9, 9 }), UserDataManager::kHeadImageKey);
    }

    // Gathers the session keys into one object, with null for an absent key, so that a single
    // comparison catches a value that was changed, added or removed.
    static fnd::Value snapshot()
    {
        fnd::Value values = fnd::Value::object();
        for (const char* key : kSessionKeys)
            values[key] = stored(key);
        return values;
    }

    fnd::Bytes avatar;
    // The null showName stands for a field the service sends without a value. It is missing from
    // the stored record, so an expectation built from this one has to drop it first.
    fnd::Value record = { { "userId", "1024" }, { "userName", "alice" }, { "imgUrl", "" }, { "showName", nullptr } };
    fnd::Value eduList = fnd::Value::array({ { { "eduId", "1" } } });
    fnd::Value practiceList = fnd::Value::array({ { { "practiceId", "5" }, { "type", "1" } } });
    fnd::Value workList = fnd::Value::array({ { { "workId", "2" } } });
};

TEST_F(UserDataManagerTest, PasswordSignInStoresTheRecordTheListsAndTheAvatar)
{
    // With values already under the session keys, the checks below prove replacement and not just
    // a first store.
    storeEarlierSession();
    EXPECT_EQ(session()->userLoginWithUserNamePassword("alice", "pw123456"), 1024);

    fnd::Value expectedRecord = record;
    expectedRecord.erase("showName"); // user defaults hold no null
    EXPECT_EQ(stored(UserDataManager::kUserDataKey), expectedRecord);
    EXPECT_EQ(stored(UserDataManager::kEduDataKey), eduList);
    EXPECT_EQ(stored(UserDataManager::kExpDataKey), practiceList);
    EXPECT_EQ(stored(UserDataManager::kWorkDataKey), workList);
    EXPECT_EQ(fnd::dataBytes(stored(UserDataManager::kHeadImageKey)), avatar);
    EXPECT_TRUE(session()->isLogin());
    EXPECT_EQ(session()->getUserId(), "1024");

    // The id from the login answer has to reach the record request; the earlier session's 9 would
    // show here as a wrong id.
    EXPECT_EQ((*service.requestsFor("/join/getBaseInfo").at(0).parameter)["userId"], "1024");
    // The whole parameter object is compared, so an extra or missing field fails too. The type
    // goes out as empty text.
    EXPECT_EQ(*service.requestsFor("/resume/practice/list").at(0).parameter,
              fnd::Value({ { "userId", "1024" }, { "type", "" } }));
    // Five rows stand for the login, the record and the three lists; the avatar download adds
    // none.
    EXPECT_EQ(trafficRows().size(), 5u);
}

TEST_F(UserDataManagerTest, AListThatCannotBeFetchedIsRemovedWhileTheRestIsStored)
{
    storeEarlierSession();
    // The planted ["work"] belongs to user 9, so keeping it after this refusal would show that
    // list under user 1024. A reload keeps a list in the same situation, because there the cached
    // one is the user's own.
    service.on("/resume/work/list", Reply::envelope(3001, "no"));
    EXPECT_EQ(session()->userLoginWithUserNamePassword("alice", "pw123456"), 1024);
    EXPECT_TRUE(stored(UserDataManager::kWorkDataKey).is_null());
    EXPECT_EQ(stored(UserDataManager::kEduDataKey), eduList);
}

TEST_F(UserDataManagerTest, ARefusedOrUnansweredSignInChangesNothing)
{
    // The cases share one service and are not undone, so their order matters: "no record" needs
    // the login to succeed still, the next two replace the login reply, and stop() comes last
    // because nothing is answered after it.
    struct {
        const char* name;
        std::function<void()> arrange;
        long long expected;
    } const cases[] = {
        { "no record", [&] { service.on("/join/getBaseInfo", Reply::envelope(3001, "no")); }, -1 },
        { "refused", [&] { service.on("/user/login", Reply::envelope(4001, "密码错误")); }, -4001 },
        { "not JSON", [&] { service.on("/user/login", Reply::raw("<html>")); }, -1 },
        { "offline", [&] { service.stop(); }, -1 },
    };
    storeEarlierSession();
    auto before = snapshot();
    for (const auto& c : cases) {
        c.arrange();
        // A refusal comes back as the negated service code, 4001 as -4001. The value -1 covers a
        // missing record, an unreadable answer and no answer.
        EXPECT_EQ(session()->userLoginWithUserNamePassword("alice", "pw123456"), c.expected) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // This is the text of the last case, the stopped service; it has replaced the refusal's text.
    EXPECT_EQ(session()->getErrMsg(), RequestCall::kNetworkErrorText);
    // No answer is no user: user 0 is never asked for.
    for (const auto& request : service.requestsFor("/join/getBaseInfo"))
        EXPECT_NE((*request.parameter)["userId"], "0");
    // Even in the first case, where the login succeeded, the missing record ends the sign-in
    // before the lists are asked for.
    EXPECT_TRUE(service.requestsFor("/resume/edu/list").empty());
}

TEST_F(UserDataManagerTest, ARefusedSignInLeavesTheServicesTextForTheScreen)
{
    service.on("/user/login", Reply::envelope(4001, "密码错误"));
    EXPECT_EQ(session()->userLoginWithUserNamePassword("alice", "wrong"), -4001);
    // The envelope's message is kept word for word, while its code travels in the return value.
    EXPECT_EQ(session()->getErrMsg(), "密码错误");
}

TEST_F(UserDataManagerTest, QQSignInMarksTheRecordAsAQQAccount)
{
    // This answer supplies just the id. The userName below comes from the record fetched with it,
    // and numberType is in neither reply, so the session itself adds it.
    service.on("/join/getByQQ", Reply::success({ { "userId", "1024" } }));
    UserDataManager::userLoginWithQQ("qq-open-id");

    auto stored = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    EXPECT_EQ(stored["numberType"], "2");
    EXPECT_EQ(stored["userName"], "alice");
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kEduDataKey), eduList);
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kWorkDataKey), workList);
    EXPECT_EQ(fnd::dataBytes(Common::objectFromUserDefaults(UserDataManager::kHeadImageKey)), avatar);
    // The avatar is expected as the last request, after the lists; its address is known from the
    // record.
    EXPECT_EQ((*service.lastRequest()).path, "/avatar.png");
}

TEST_F(UserDataManagerTest, QQSignInWithoutAUserIdOrARecordSignsOut)
{
    // In the first two cases the record path would answer successfully for user 0. Code that took
    // a missing id for 0 and went on would therefore sign that user in, and the checks below would
    // fail.
    struct {
        const char* name;
        Reply info;
        Reply record;
    } const cases[] = {
        { "answer without id", Reply::success({ { "nickName", "q" } }), Reply::success({ { "userId", "0" } }) },
        { "refused", Reply::envelope(3001, "no"), Reply::success({ { "userId", "0" } }) },
        { "no record", Reply::success({ { "userId", "55" } }), Reply::envelope(3001, "no") },
    };
    for (const auto& c : cases) {
        // The provisional record of an account being bound.
        Common::setObjectToUserDefaultsWithKey({ { "userId", "" } }, UserDataManager::kUserDataKey);
        // Earlier requests are dropped, so that the id check below judges this case alone.
        service.clearRequests();
        service.on("/join/getByQQ", c.info);
        service.on("/join/getBaseInfo", c.record);
        UserDataManager::userLoginWithQQ("qq-open-id");
        EXPECT_FALSE(session()->isLogin()) << c.name;
        // The loop has a request to check only if the record was asked for, which is right just in
        // the third case, with id 55. A request in the first two would carry another id and fail.
        for (const auto& request : service.requestsFor("/join/getBaseInfo"))
            EXPECT_EQ((*request.parameter)["userId"], "55") << c.name;
    }
}

TEST_F(UserDataManagerTest, RegistrationStoresOnlyTheNewRecord)
{
    service.on("/user/register", Reply::success({ { "userId", "1024" } }));
    EXPECT_EQ(session()->userRegistWithUserNamePasswordValidCodeIsVIP("alice", "pw123456", "6789", "1"), 1024);
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kUserDataKey)["userName"], "alice");
    // Unlike a sign-in, a registration ends with the record: the lists are not asked for and no
    // avatar is stored, although the record carries an imgUrl.
    EXPECT_TRUE(service.requestsFor("/resume/edu/list").empty());
    EXPECT_TRUE(Common::objectFromUserDefaults(UserDataManager::kHeadImageKey).is_null());

    // Registration itself still succeeds here and only the record is refused, which gives -1. The
    // refusal that follows is returned as its negated code, 3005 as -3005.
    service.on("/join/getBaseInfo", Reply::envelope(3001, "no"));
    EXPECT_EQ(session()->userRegistWithUserNamePasswordValidCodeIsVIP("bob", "pw123456", "6789", "1"), -1);
    service.on("/user/register", Reply::envelope(3005, "验证码错误"));
    EXPECT_EQ(session()->userRegistWithUserNamePasswordValidCodeIsVIP("bob", "pw123456", "0000", "1"), -3005);
    EXPECT_EQ(session()->getErrMsg(), "验证码错误");
    // Without an answer registration returns 0, where a password sign-in returns -1, so callers
    // cannot share one test for "offline".
    service.stop();
    EXPECT_EQ(session()->userRegistWithUserNamePasswordValidCodeIsVIP("bob", "pw123456", "0000", "1"), 0);
}

TEST_F(UserDataManagerTest, ReloadRereadsTheSignedInUserAndAsksNothingWhenSignedOut)
{
    // Nobody is signed in at this point, so the reload has no id to ask with and returns before
    // sending anything.
    EXPECT_EQ(session()->reloadDataFromServer(), -1);
    EXPECT_EQ(service.requestCount(), 0u);

    // The name "old" differs from the service's "alice", so the check below proves that the stored
    // record was replaced.
    Common::setObjectToUserDefaultsWithKey({ { "userId", "1024" }, { "userName", "old" } }, UserDataManager::kUserDataKey);
    EXPECT_EQ(session()->reloadDataFromServer(), 1024);
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kUserDataKey)["userName"], "alice");
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kExpDataKey), practiceList);

    // Without the record the reload reports -1 and leaves the cached lists alone. The edu refusal
    // set here stays in force for the next step as well.
    service.on("/join/getBaseInfo", Reply::envelope(3001, "no"));
    service.on("/resume/edu/list", Reply::envelope(3001, "no"));
    EXPECT_EQ(session()->reloadDataFromServer(), -1);
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kEduDataKey), eduList);

    // With the record in, a list whose fetch fails keeps what the cache held; an empty list
    // that arrives replaces it.
    service.on("/join/getBaseInfo", Reply::success(record));
    service.on("/resume/work/list", Reply::success(fnd::Value::array()));
    // Two kinds of failure are covered together: the error envelope still set for the edu list,
    // and a connection dropped without a reply.
    service.on("/resume/practice/list", Reply::dropConnection());
    EXPECT_EQ(session()->reloadDataFromServer(), 1024);
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kEduDataKey), eduList);
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kExpDataKey), practiceList);
    EXPECT_EQ(Common::objectFromUserDefaults(UserDataManager::kWorkDataKey), fnd::Value::array());
}

TEST_F(UserDataManagerTest, MembershipTierIsReadFromTheServiceAndEveryFailureIsTierZero)
{
    // The tier arrives as text and is returned as a number, "2" as 2.
    service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", "2" } }));
    EXPECT_EQ(session()->getVipState("7"), 2);
    auto request = service.lastRequest();
    ASSERT_TRUE(request && request->parameter);
    EXPECT_EQ(request->serviceMethod, "/personal/baseinfo/getVip");
    EXPECT_EQ(*request->parameter, fnd::Value({ { "userId", "7" }, { "iosversion", "320" } }));

    // The marker shows that a failed tier query, unlike a failed sign-in, does not touch the error
    // text.
    session()->setErrMsg("stale");
    service.on("/personal/baseinfo/getVip", Reply::envelope(3001, "no"));
    EXPECT_EQ(session()->getVipState("7"), 0);
    EXPECT_EQ(session()->getErrMsg(), "stale");

    service.stop();
    EXPECT_EQ(session()->getVipState("7"), 0);
    auto rows = trafficRows();
    // One row per call, the failed ones included. The third call met a stopped service: nothing
    // came down, yet the bytes meant to go up are still counted.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].downBytes(), "0");
    EXPECT_NE(rows[2].upBytes(), "0");
}

TEST_F(UserDataManagerTest, LogoutForgetsEveryPerUserKeyAndFile)
{
    storeEarlierSession();
    // The two practice_ names differ in their number, so removing one fixed key would not be
    // enough.
    const char* const perUser[] = { "headimagemodify.png", "QQnickName", "practice_11.png", "practice_7.png",
                                    "reward_temp.png", "cert_temp.png", "userFirstInviteCode" };
    for (const char* key : perUser)
        Common::setObjectToUserDefaultsWithKey("x", key);
    // Keys that only look alike, and settings of the device, stay.
    const char* const kept[] = { "practice_.png", "practice_3.jpg", "isFirstLogin" };
    for (const char* key : kept)
        Common::setObjectToUserDefaultsWithKey("x", key);
    // These names serve both as keys in user defaults and as files in the temporary folder, so
    // logout has two places to clear.
    for (const char* file : { "headimagemodify.png", "reward_temp.png", "cert_temp.png" })
        ASSERT_TRUE(fnd::FileManager::defaultManager().writeAtomically(fnd::Sandbox::tmp() / file, fnd::Bytes{ 1 }));
    // Cookies and cached responses sit in shared stores outside user defaults. Left behind, they
    // would carry this user's session and picture over to the next one.
    net::CookieStore::shared().setCookie({ .domain = "127.0.0.1", .name = "JSESSIONID", .value = "abc" });
    net::URLCache::shared().storeData(service.url("/avatar.png"), avatar);
    session()->setErrMsg("kept");

    session()->logout();

    for (const char* key : kSessionKeys)
        EXPECT_TRUE(stored(key).is_null()) << key;
    for (const char* key : perUser)
        EXPECT_TRUE(stored(key).is_null()) << key;
    for (const char* key : kept)
        EXPECT_EQ(stored(key), "x") << key;
    for (const char* file : { "headimagemodify.png", "reward_temp.png", "cert_temp.png" })
        EXPECT_FALSE(std::filesystem::exists(fnd::Sandbox::tmp() / file)) << file;
    EXPECT_FALSE(session()->isLogin());
    EXPECT_FALSE(session()->getUserId());
    EXPECT_TRUE(net::CookieStore::shared().cookies().empty());
    EXPECT_EQ(net::URLCache::shared().currentMemoryUsage(), 0u);
    // The error text belongs to no user's data and outlives the logout.
    EXPECT_EQ(session()->getErrMsg(), "kept");
    // The removals reached storage by the end of the turn.
    testing_support::runUntilIdle();
    // Starting over with fresh defaults makes the reads below speak for storage and not for values
    // still in memory.
    fnd::UserDefaults::resetStandard();
    EXPECT_TRUE(stored(UserDataManager::kUserDataKey).is_null());
    EXPECT_TRUE(stored("practice_11.png").is_null());
}

TEST_F(UserDataManagerTest, AvatarResetAndReload)
{
    // JPEG does not keep pixels exactly, so the check after the reset goes by the size, 2 pixels
    // wide, and not by the bytes.
    auto packaged = gfx::Image::filled(gfx::Color::fromRgb255(10, 10, 200), { 2, 2 }).jpegData(1);
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeAtomically(testing_support::packageDir() / "userhead.jpg", *packaged));
    auto manager = UserDataManager::create();

    manager->resetUserImage();
    auto reset = gfx::Image::decode(fnd::dataBytes(stored(UserDataManager::kHeadImageKey)));
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->pixelWidth(), 2);
    EXPECT_TRUE(reset->pngData()); // stored as PNG: it decodes again

    // The record is stored after the manager was created, so finding "alice" in userData() proves
    // that reloadUserImage() read the record again before it fetched the avatar.
    Common::setObjectToUserDefaultsWithKey(record, UserDataManager::kUserDataKey);
    manager->reloadUserImage();
    EXPECT_EQ(manager->userData()["userName"], "alice");
    EXPECT_EQ(fnd::dataBytes(stored(UserDataManager::kHeadImageKey)), avatar);
}

TEST_F(UserDataManagerTest, AFreshSessionReadsTheStoredRecordAndCityOnce)
{
    Common::setObjectToUserDefaultsWithKey({ { "userId", "7" } }, UserDataManager::kUserDataKey);
    Common::setObjectToUserDefaultsWithKey({ { "cityCode", "1101" }, { "cityName", "北京" } }, UserDataManager::kCityDataKey);
    auto manager = UserDataManager::create();
    // Storing user 8 after the manager exists separates the two readers: userData() still gives
    // the 7 held since creation, while getUserData() goes back to user defaults and finds 8.
    Common::setObjectToUserDefaultsWithKey({ { "userId", "8" } }, UserDataManager::kUserDataKey);

    EXPECT_EQ(manager->userData()["userId"], "7");
    EXPECT_EQ(manager->getUserData()["userId"], "8");
    EXPECT_EQ(manager->selectCityData()["cityName"], "北京");
    // A new session starts from these values; -1 is distinct from a step index of 0.
    EXPECT_EQ(manager->writePageStepIndex(), -1);
    EXPECT_EQ(manager->sendTime(), 0);
    EXPECT_EQ(manager->getErrMsg(), "");
}

TEST_F(UserDataManagerTest, ReadersNeverSeeATornErrorText)
{
    auto manager = UserDataManager::create();
    std::vector<std::string> texts;
    // Lengths run from 512 to 1191 and each text repeats its own letter, so a mix of two writes,
    // or one text with another's length, matches none of them.
    for (int writer = 0; writer < 8; ++writer)
        texts.push_back(std::string(512 + writer * 97, static_cast<char>('a' + writer)));
    std::atomic<bool> done = false;
    std::vector<std::thread> writers;
    for (const auto& text : texts) {
        // Each writer owns a copy of its text but refers to done and manager, so both must outlive
        // the join below.
        writers.emplace_back([&, text] {
            while (!done.load())
                manager->setErrMsg(text);
        });
    }
    // The reads start once a writer has run: on a slow build they could all come first.
    while (manager->getErrMsg().empty())
        std::this_thread::yield();
    // Torn reads are counted and judged after the join. A fatal assertion here would leave the
    // test with running threads, and destroying a joinable std::thread ends the process.
    int torn = 0;
    for (int read = 0; read < 10000; ++read) {
        auto text = manager->getErrMsg();
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end())
            ++torn;
    }
    // The writers loop until they see this flag, so it has to be set before join() or the test
    // would never end.
    done = true;
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(torn, 0);
    // With the writers gone, the text left behind must be one of theirs in full.
    EXPECT_NE(std::find(texts.begin(), texts.end(), manager->getErrMsg()), texts.end());
}

} // namespace
