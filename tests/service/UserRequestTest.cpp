/*
 * Checks the account calls of UserRequest: sign-up, sign-in, binding, passwords, codes, profile,
 * counters and pictures. As in the résumé tests, a table of Case rows is crossed with the outcomes
 * and played by runRow, and each row states the value its call gives on success, on refusal, on an
 * unreadable reply and offline. Those values differ from call to call, so the table is the place
 * to look up what a failure means. The tests after it cover what one exchange cannot show, such as
 * stored flags that outlive a refusal, odd service codes and picture transfers.
 */
#include "core/Common.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "service/UserRequest.h"
#include "tests/service/RequestTable.h"

#include <gtest/gtest.h>

namespace {

using namespace request_table;
using UserRequestService = RequestService;

using loopback::Reply;

constexpr const char* kUserRequestRefusalText = "账号或密码错误";

// An empty object, which the calls returning a record give on failure in the rows that name it.
const fnd::Value kEmpty = fnd::Value::object();

// Ten keys, of which skin must not be sent.
const fnd::Value kProfile = { { "userId", "7" },      { "realName", "张三" },   { "gender", "1" },
                              { "birthDay", "1990-01-01" }, { "phoneNo", "13800000000" }, { "email", "a@b.c" },
                              { "cityCode", "1101" }, { "jobIntent", "Java" }, { "jobType", "1" },
                              { "skin", "2" } };

// Rows that leave storesText out keep its default and expect a text to be stored; those that set
// it to false expect none.
std::vector<Case> userRequestCases()
{
    std::vector<Case> list;
    // A success gives the user id, read here from the text "1024". A refusal gives the negated
    // service code, so the sign decides between the two, while 0 stands for an unreadable reply or
    // no connection.
    list.push_back({ .name = "Register", .method = "/user/register",
                     .parameter = { { "userName", "alice" }, { "password", "pw123456" }, { "validCode", "6789" },
                                    { "subscribe", "2" } },
                     .data = { { "userId", "1024" } },
                     .call = [] { return result(UserRequest::userRegistWithUserNamePasswordValidCodeIsVIP("alice", "pw123456", "6789", "2")); },
                     .success = 1024, .refused = -3001, .unreadable = 0, .offline = 0 });
    // The same convention as for registering, but the id arrives as a number. The firstLogin flag
    // of the reply is stored on the side, which has a test of its own below.
    list.push_back({ .name = "Login", .method = "/user/login",
                     .parameter = { { "userName", "alice" }, { "password", "pw123456" } },
                     .data = { { "userId", 1024 }, { "firstLogin", "0" } },
                     .call = [] { return result(UserRequest::userLoginWithUserNamePassword("alice", "pw123456")); },
                     .success = 1024, .refused = -3001, .unreadable = 0, .offline = 0 });
    // Status 0 is a valid answer and is handed on as 0, so failures need -1.
    list.push_back({ .name = "CheckIsRegisted", .method = "/join/isUsernameExist",
                     .parameter = { { "userName", "qq-open-id" }, { "type", "3" } },
                     .data = { { "status", 0 } },
                     .call = [] { return result(UserRequest::checkIsRegistedType("qq-open-id", "3")); },
                     .success = 0, .refused = -1, .unreadable = -1, .offline = -1, .storesText = false });
    // The status is not handed on here: a reply with status 0 makes the call give 1.
    list.push_back({ .name = "QQRegister", .method = "/join/registerWithQQ",
                     .parameter = { { "openId", "qq-open-id" } },
                     .data = { { "status", 0 } },
                     .call = [] { return result(UserRequest::qqRegister("qq-open-id")); },
                     .success = 1, .refused = -1, .unreadable = -1, .offline = -1, .storesText = false });
    // Gives 0 because the status is 0 and a phone number is present; the other combinations are
    // listed in a test below.
    list.push_back({ .name = "CheckIsPhoneUser", .method = "/join/isPhoneAccount",
                     .parameter = { { "userId", "7" } },
                     .data = { { "status", 0 }, { "phone", "13800000000" } },
                     .call = [] { return result(UserRequest::CheckIsPhoneUser("7")); },
                     .success = 0, .refused = -1, .unreadable = -1, .offline = -1, .storesText = false });
    // A refusal gives the negated code as for signing in, but an unreadable reply or a lost
    // connection gives -1 instead of 0.
    list.push_back({ .name = "BindUser", .method = "/join/bind",
                     .parameter = { { "userName", "alice" }, { "password", "pw123456" }, { "openId", "qq-open-id" } },
                     .data = { { "status", 1 } },
                     .call = [] { return result(UserRequest::bindUserPasswordOpenId("alice", "pw123456", "qq-open-id")); },
                     .success = 1, .refused = -3001, .unreadable = -1, .offline = -1 });
    // Hands the status on unchanged, here 2. A refusal gives plain -1, so the service code is lost
    // to the caller.
    list.push_back({ .name = "BindPhone", .method = "/join/bindAccount",
                     .parameter = { { "userId", "7" }, { "number", "13800000000" }, { "type", "1" }, { "vericode", "1234" } },
                     .data = { { "status", 2 } },
                     .call = [] { return result(UserRequest::bindPhoneNumberTypeVericode("7", "13800000000", "1", "1234")); },
                     .success = 2, .refused = -1, .unreadable = -1, .offline = -1, .storesText = false });
    // The whole data object is the result. An empty object stands for all three failures.
    list.push_back({ .name = "GetQQInformation", .method = "/join/getByQQ",
                     .parameter = { { "openId", "qq-open-id" } },
                     .data = { { "userId", "55" } },
                     .call = [] { return result(UserRequest::getQQInformation("qq-open-id")); },
                     .success = { { "userId", "55" } }, .refused = kEmpty, .unreadable = kEmpty, .offline = kEmpty,
                     .storesText = false });
    // The last argument picks the route: 0 resets by phone and 1 by e-mail. The two differ in
    // method and in key names, with userName and validCode for the phone but email and veriCode
    // for the e-mail.
    auto resetByPhone = status("FindPasswordByPhone", "/user/findpwd",
                               { { "userName", "13800000000" }, { "password", "new-pw1" }, { "validCode", "1234" } },
                               [] { return result(UserRequest::userFindPasswordWithUserNamePasswordValidCodeType("13800000000", "new-pw1", "1234", 0)); });
    // Offline, this call leaves a text of its own in place of the one that status() sets.
    resetByPhone.offlineText = "服务器超时!";
    list.push_back(resetByPhone);
    auto resetByEmail = status("FindPasswordByEmail", "/join/sendEmailResetPsw",
                               { { "email", "a@b.c" }, { "password", "new-pw1" }, { "veriCode", "1234" } },
                               [] { return result(UserRequest::userFindPasswordWithUserNamePasswordValidCodeType("a@b.c", "new-pw1", "1234", 1)); });
    resetByEmail.offlineText = "服务器超时!";
    list.push_back(resetByEmail);
    list.push_back(status("PasswordUpdate", "/user/changepwd",
                          { { "userId", "7" }, { "oldPassword", "old-pw1" }, { "newPassword", "new-pw1" }, { "confirmPassword", "new-pw1" } },
                          [] { return result(UserRequest::userPasswordUpdateWithUserIdOldPasswordNewPasswordConfirmPassword("7", "old-pw1", "new-pw1", "new-pw1")); }));
    // The last argument picks the channel as in the password reset: 0 sends phoneNo and reqType, 1
    // sends email and type to another method.
    auto sms = status("SendSMS", "/user/sendsms", { { "phoneNo", "13800000000" }, { "reqType", "1" } },
                      [] { return result(UserRequest::userSendSMSWithPhoneNoReqTypeSNStype("13800000000", "1", 0)); });
    sms.offlineText = "服务器超时!";
    list.push_back(sms);
    auto email = status("SendEmailCode", "/join/sendEmailVeriCode", { { "email", "a@b.c" }, { "type", "2" } },
                        [] { return result(UserRequest::userSendSMSWithPhoneNoReqTypeSNStype("a@b.c", "2", 1)); });
    email.offlineText = "服务器超时!";
    list.push_back(email);
    list.push_back(record("GetUserData", "/join/getBaseInfo", { { "userId", "7" } },
                          { { "userId", "7" }, { "userName", "alice" } },
                          [] { return result(UserRequest::getUserDataWithUserId(7)); }));
    // The call is given a fourth key, other, which must not reach the service.
    list.push_back(record("GetUserCollectList", "/personal/collect",
                          { { "userId", "7" }, { "beginIndex", "1" }, { "endIndex", "10" } },
                          { { "collectList", fnd::Value::array() } },
                          [] { return result(UserRequest::getUserCollectList({ { "userId", "7" }, { "beginIndex", "1" }, { "endIndex", "10" }, { "other", "x" } })); }));
    // Erases from a copy, because the lambda still has to pass the full kProfile for the filtering
    // to be tested.
    fnd::Value sentProfile = kProfile;
    sentProfile.erase("skin");
    list.push_back(status("UpdateUserInfo", "/personal/baseinfo/edit", sentProfile,
                          [] { return result(UserRequest::updateUserInfo(kProfile)); }));
    // The caller gives no deliverType, yet the key is expected on the wire with an empty value.
    list.push_back(record("GetApplyList", "/newresume/candidateList",
                          { { "userId", "7" }, { "beginIndex", "1" }, { "endIndex", "10" }, { "deliverType", "" } },
                          { { "applyList", fnd::Value::array() } },
                          [] { return result(UserRequest::getApplyList({ { "userId", "7" }, { "beginIndex", "1" }, { "endIndex", "10" } })); }));
    list.push_back(status("UpdateUserPassport", "/personal/accountbind",
                          { { "userId", "7" }, { "phoneNo", "13800000000" }, { "validCode", "1234" } },
                          [] { return result(UserRequest::updateUserPassportWithPhoneWithCode("7", "13800000000", "1234")); }));
    // The source "5" is not among the arguments; the call adds it. The rating left empty is still
    // sent, as an empty speed.
    list.push_back(status("Feedback", "/personal/feedback",
                          { { "userId", "7" }, { "content", "好用" }, { "source", "5" }, { "ui", "5" }, { "convenience", "4" },
                            { "speed", "" }, { "abundant", "3" }, { "readablity", "2" } },
                          [] { return result(UserRequest::userFeedbackCommentUiConvenienceSpeedAbundantReadablity("7", "好用", "5", "4", "", "3", "2")); }));
    // Only a lost connection gives -1. A refused or unreadable reply gives 0, which a caller
    // cannot tell from a count of zero. The count is read from the text "4".
    list.push_back({ .name = "ApplyChangeCount", .method = "/job/applyChangeCount",
                     .parameter = { { "userId", "7" } }, .data = { { "changeCount", "4" } },
                     .call = [] { return result(UserRequest::applyChangeCount("7")); },
                     .success = 4, .refused = 0, .unreadable = 0, .offline = -1, .storesText = false });
    // The same failure values as the row above, with the count arriving as a number.
    list.push_back({ .name = "ChangeWhoSeeMeCount", .method = "/resume/unreadCount",
                     .parameter = { { "userId", "7" } }, .data = { { "changeCount", 3 } },
                     .call = [] { return result(UserRequest::changeWhoSeeMeCount("7")); },
                     .success = 3, .refused = 0, .unreadable = 0, .offline = -1, .storesText = false });
    // The call already returns a value of the table's type, so it is not wrapped in result().
    list.push_back({ .name = "ChangeMsgCount", .method = "/msg/msgCount",
                     .parameter = { { "userId", "7" } }, .data = { { "sysMsgCount", 2 } },
                     .call = [] { return UserRequest::changeMsgCount("7"); },
                     .success = { { "sysMsgCount", 2 } }, .refused = kEmpty, .unreadable = kEmpty, .offline = kEmpty,
                     .storesText = false });
    return list;
}

class UserRequestTable : public UserRequestService, public testing::WithParamInterface<Param> { };

TEST_P(UserRequestTable, GivesTheTableValueStoresItsTextAndRecordsOneExchange)
{
    const auto& [row, outcome] = GetParam();
    // The last argument is a body that parses as JSON but has only a description in its header,
    // with no code and no mobileRespBody.
    runRow(service, row, outcome, kUserRequestRefusalText, R"({"mobileRespHeader": {"respDesc": "?"}})");
}

INSTANTIATE_TEST_SUITE_P(Rows, UserRequestTable, testing::Combine(testing::ValuesIn(userRequestCases()), allOutcomes()), paramName);

// The three sign-ins build on each other: the first stores the flag, the refused one must leave it
// alone, and the last removes it.
TEST_F(UserRequestService, SignInStoresTheFirstLoginFlagOnlyWhenAccepted)
{
    service.on("/user/login", Reply::success({ { "userId", "1024" }, { "firstLogin", "1" } }));
    EXPECT_EQ(UserRequest::userLoginWithUserNamePassword("alice", "pw123456"), 1024);
    EXPECT_EQ(Common::stringFromUserDefaults(UserRequest::kFirstLoginKey), "1");

    // A code of 4001 comes back as -4001, and the service's description becomes the session's
    // error text.
    service.on("/user/login", Reply::envelope(4001, "密码错误"));
    EXPECT_EQ(UserRequest::userLoginWithUserNamePassword("alice", "wrong"), -4001);
    EXPECT_EQ(session()->getErrMsg(), "密码错误");
    EXPECT_EQ(Common::stringFromUserDefaults(UserRequest::kFirstLoginKey), "1");

    // Accepted, but without firstLogin in the data: the old "1" has to go, or it would be taken
    // for the answer to this sign-in.
    service.on("/user/login", Reply::success({ { "userId", "1024" } }));
    EXPECT_EQ(UserRequest::userLoginWithUserNamePassword("alice", "pw123456"), 1024);
    EXPECT_FALSE(Common::stringFromUserDefaults(UserRequest::kFirstLoginKey));
}

// Status 1 settles the answer as 1, whether the phone is empty or missing. With status 0 the phone
// decides: a number gives 0, while an empty or missing one gives -1. A reply without data gives -1
// too.
TEST_F(UserRequestService, PhoneAccountCheckReadsStatusBeforePhone)
{
    struct {
        fnd::Value data;
        long long expected;
    } const rows[] = {
        { { { "status", 1 }, { "phone", "" } }, 1 },
        { { { "status", "1" } }, 1 },
        { { { "status", 0 }, { "phone", "13800000000" } }, 0 },
        { { { "status", 0 }, { "phone", "" } }, -1 },
        { { { "status", 0 } }, -1 },
        { nullptr, -1 },
    };
    for (const auto& row : rows) {
        // Replaces the reply set for the previous row.
        service.on("/join/isPhoneAccount", Reply::success(row.data));
        // The data is printed on failure, since the rows have no names.
        EXPECT_EQ(UserRequest::CheckIsPhoneUser("7"), row.expected) << row.data;
    }
}

TEST_F(UserRequestService, AServiceCodeThatIsNotPositiveIsStillARefusal)
{
    // Negating it would read as success (0) or as a user id.
    for (int code : { 0, -5 }) {
        service.on("/user/login", Reply::envelope(code, "odd"));
        // Negating -5 would give 5, which a caller would take for the id of user 5; both codes
        // have to come back as -1 instead.
        EXPECT_EQ(UserRequest::userLoginWithUserNamePassword("alice", "pw123456"), -1) << code;
        // The same rule holds for a call that returns a status, where 0 would mean success.
        service.on("/user/changepwd", Reply::envelope(code, "odd"));
        EXPECT_EQ(UserRequest::userPasswordUpdateWithUserIdOldPasswordNewPasswordConfirmPassword("7", "a", "b", "b"), -1)
            << code;
    }
    // The description is stored even though the code itself is not handed on.
    EXPECT_EQ(session()->getErrMsg(), "odd");
}

TEST_F(UserRequestService, AvatarDownloadStoresThePictureAndAFailedOneFallsBackToThePackagedPicture)
{
    // Four pixels wide, while the packaged picture below is two, so the width alone tells which of
    // them getUserImage returned.
    auto png = gfx::Image::filled(gfx::Color::fromRgb255(200, 10, 10), { 4, 4 }).pngData();
    ASSERT_TRUE(png);
    service.onPath("/avatar.png", Reply::raw(std::string(png->begin(), png->end()), "image/png"));
    service.onPath("/missing.png", Reply::raw("gone", "text/plain", 404));
    auto packaged = gfx::Image::filled(gfx::Color::fromRgb255(10, 10, 200), { 2, 2 }).jpegData(1);
    // Has to be in the package before the failed download, because getUserImage falls back to it
    // once no picture is stored.
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeAtomically(testing_support::packageDir() / "userhead.jpg", *packaged));

    UserRequest::userDownloadAvatar(service.url("/avatar.png"));
    // Compared byte for byte: the picture is kept as it was received, not encoded anew. The check
    // follows directly, so the download must be finished when the call returns.
    EXPECT_EQ(fnd::dataBytes(Common::objectFromUserDefaults(UserRequest::kHeadImageKey)), *png);
    EXPECT_EQ(UserRequest::getUserImage()->pixelWidth(), 4);

    UserRequest::userDownloadAvatar(service.url("/missing.png"));
    // A failed download also removes the picture stored by the earlier one, so the user does not
    // keep seeing an outdated avatar.
    EXPECT_TRUE(Common::objectFromUserDefaults(UserRequest::kHeadImageKey).is_null());
    auto fallback = UserRequest::getUserImage();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->pixelWidth(), 2);

    // A file address is no picture of the service's.
    UserRequest::userDownloadAvatar("file://" + (testing_support::packageDir() / "userhead.jpg").string());
    // The packaged file exists and is a readable picture, so nothing being stored shows that the
    // file address was turned down and not that the load came up empty.
    EXPECT_TRUE(Common::objectFromUserDefaults(UserRequest::kHeadImageKey).is_null());
    // None of the three downloads counts as a service exchange.
    EXPECT_TRUE(trafficRows().empty());
}

TEST_F(UserRequestService, PhotoUploadPostsAMultipartFormAndRecordsNoTraffic)
{
    service.onPath("/campusTalk/errorinfo", Reply::success());
    auto picture = fnd::Sandbox::tmp() / "award.png";
    ASSERT_TRUE(fnd::FileManager::defaultManager().writeTextAtomically(picture, "PNGDATA"));
    // Takes the address from its caller, while userUploadAvatar below is given only the fields and
    // posts to a path of its own.
    UserRequest::userUploadPhotoUrl({ { "userId", "7" }, { "imgs", picture.string() } }, service.url("/campusTalk/errorinfo"));
    UserRequest::userUploadAvatar({ { "userId", "7" }, { "file", "/etc/hostname" } });

    auto received = service.requests();
    // Both uploads have been received once the calls return, in the order they were made, which
    // the indexes below depend on.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].path, "/campusTalk/errorinfo");
    ASSERT_TRUE(received[0].part("imgs"));
    EXPECT_EQ(received[0].part("imgs")->fileName, "award.png");
    EXPECT_EQ(received[0].part("imgs")->content, "PNGDATA");
    EXPECT_EQ(received[1].path, "/personal/upload/avatar");
    // Only files of the application's own sandbox are read: this one goes as its path.
    EXPECT_TRUE(received[1].parts.empty());
    // With no file to attach, the request goes as a plain form and not as multipart, and both
    // fields arrive as text in the order given.
    EXPECT_EQ(received[1].formFields,
              (loopback::Fields { { "userId", "7" }, { "file", "/etc/hostname" } }));
    // Unlike the practice edits of the résumé tests, these uploads leave no traffic rows.
    EXPECT_TRUE(trafficRows().empty());
}

} // namespace
