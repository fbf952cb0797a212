/*
 * Turns each account action into a request by giving RequestCall a service path, the named fields
 * and a row that sets which number an outcome becomes. Calls that must look at the reply first,
 * such as the sign-in and the phone check, keep the outcome from RequestCall::send and convert it
 * afterwards. File posts go through ProtocolBase directly, because they carry form fields to an
 * explicit address. The avatar calls meet in the user defaults: userDownloadAvatar writes bytes
 * under kHeadImageKey, and getUserImage decodes them on a later call.
 */
#include "service/UserRequest.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/net/DataLoader.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"

namespace {

using UserRow = RequestCall::StatusRow;

// The sign-in and registration give a user id on success, so 0 already tells a failure apart.
const UserRow kUserIdRow { .success = RequestCall::int32Field("userId"), .unreadable = 0, .transport = 0 };

// The protocol is created with an empty body; the fields and the real destination enter with the
// second call. The object is dropped on return, so a caller learns nothing about the outcome.
// userUploadPhotoUrlOutcome is the variant that keeps it.
void postFileForm(const fnd::Value& fields, const std::string& address)
{
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), fnd::Value::object());
    protocol->commonPostRequestWithFileWithFileData(address, fields);
}

} // namespace

long long UserRequest::userRegistWithUserNamePasswordValidCodeIsVIP(const std::string& userName,
                                                                    const std::string& password,
                                                                    const std::string& validCode,
                                                                    const std::string& isVIP)
{
    // The isVIP argument travels as "subscribe", so the parameter name cannot be used to find the
    // field in a request.
    return RequestCall::status("/user/register",
                               { { "userName", userName }, { "password", password }, { "validCode", validCode },
                                 { "subscribe", isVIP } },
                               kUserIdRow);
}

long long UserRequest::userLoginWithUserNamePassword(const std::string& userName, const std::string& password)
{
    // The outcome is kept because the reply is needed twice: for "firstLogin" here and for the
    // user id at the end.
    auto outcome = RequestCall::send("/user/login", { { "userName", userName }, { "password", password } });
    // A failed sign-in skips this block, so the flag stored by an earlier successful one stays as
    // it was.
    if (outcome.succeeded()) {
        const fnd::Value* firstLogin = fnd::member(outcome.data, "firstLogin");
        // A JSON null counts as absent. Both cases remove the key, so a flag from a previous
        // account cannot outlive a successful sign-in.
        if (firstLogin && !firstLogin->is_null())
            Common::setStringToUserDefaultsWithKey(fnd::stringValue(*firstLogin), kFirstLoginKey);
        else
            Common::setObjectToUserDefaultsWithKey(nullptr, kFirstLoginKey);
    }
    // Converts the outcome already held instead of sending the request again. This step also
    // stores the error text when the sign-in failed.
    return RequestCall::status(outcome, kUserIdRow);
}

long long UserRequest::checkIsRegistedType(const std::string& userName, const std::string& type)
{
    return RequestCall::value("/join/isUsernameExist", { { "userName", userName }, { "type", type } },
                              { .success = RequestCall::int64Field("status") });
}

long long UserRequest::qqRegister(const std::string& openId)
{
    // The answer is the constant 1 on success; nothing in the reply's data is consulted.
    return RequestCall::value("/join/registerWithQQ", { { "openId", openId } }, { .success = RequestCall::fixed(1) });
}

namespace {

// Shared by both phone checks so that they read a reply alike. For example, status 1 with an empty
// phone gives 1, status 0 with phone "123" gives 0, and status 0 with an empty phone gives -1.
long long phoneState(const fnd::Value& data)
{
    const fnd::Value* status = fnd::member(data, "status");
    // Tested before the phone, so status 1 wins whatever the phone member holds.
    if (status && fnd::intValue(*status) == 1)
        return 1;
    const fnd::Value* phone = fnd::member(data, "phone");
    // Only a text counts: a phone sent as a number or null falls through to -1. The type test must
    // come first, because get_ref needs a value that really is a string.
    if (phone && phone->is_string() && !phone->get_ref<const std::string&>().empty())
        return 0;
    return -1;
}

} // namespace

long long UserRequest::CheckIsPhoneUser(const std::string& userId)
{
    return RequestCall::value("/join/isPhoneAccount", { { "userId", userId } }, { .success = phoneState });
}

std::optional<long long> UserRequest::checkIsPhoneUserOutcome(const std::string& userId)
{
    const auto outcome = RequestCall::send("/join/isPhoneAccount", { { "userId", userId } });
    using Kind = RequestCall::Outcome::Kind;
    // These two kinds must be taken out before the conversion, which would otherwise turn them
    // into the same -1 that phoneState gives for an account without a phone.
    if (outcome.kind == Kind::TransportFailed || outcome.kind == Kind::Unreadable)
        return std::nullopt;
    return RequestCall::value(outcome, { .success = phoneState });
}

long long UserRequest::bindUserPasswordOpenId(const std::string& userName, const std::string& password,
                                              const std::string& openId)
{
    // Uses status rather than value, so a refusal keeps its reason: respCode 12 comes back as -12
    // with respDesc stored. bindPhoneNumberTypeVericode uses value and gives a plain -1.
    return RequestCall::status("/join/bind",
                               { { "userName", userName }, { "password", password }, { "openId", openId } },
                               { .success = RequestCall::int64Field("status") });
}

long long UserRequest::bindPhoneNumberTypeVericode(const std::string& userId, const std::string& number,
                                                   const std::string& type, const std::string& vericode)
{
    return RequestCall::value(
        "/join/bindAccount",
        { { "userId", userId }, { "number", number }, { "type", type }, { "vericode", vericode } },
        { .success = RequestCall::int64Field("status") });
}

std::optional<fnd::Value> UserRequest::getQQInformation(const std::string& openId)
{
    auto outcome = RequestCall::send("/join/getByQQ", { { "openId", openId } });
    // A failure gives a present but empty object, so having a value does not prove success;
    // callers have to look at the members.
    if (!outcome.succeeded())
        return fnd::Value::object();
    if (outcome.data.is_null())
        return std::nullopt;
    return std::move(outcome.data);
}

long long UserRequest::userFindPasswordWithUserNamePasswordValidCodeType(const std::string& userName,
                                                                         const std::string& password,
                                                                         const std::string& validCode, long long type)
{
    // Only the transport text is replaced; the row's other entries keep their defaults.
    const UserRow row { .transportText = kSMSTimeOutText };
    if (type == 0)
        return RequestCall::status(
            "/user/findpwd", { { "userName", userName }, { "password", password }, { "validCode", validCode } }, row);
    // Here userName holds the e-mail address, and the code is sent as "veriCode" instead of
    // "validCode". The two branches' field names are not interchangeable.
    return RequestCall::status("/join/sendEmailResetPsw",
                               { { "email", userName }, { "password", password }, { "veriCode", validCode } }, row);
}

long long UserRequest::userPasswordUpdateWithUserIdOldPasswordNewPasswordConfirmPassword(
    const std::string& userId, const std::string& oldPassword, const std::string& newPassword,
    const std::string& confirmPassword)
{
    // The new password and its confirmation are both sent as given; they are not compared before
    // the request.
    return RequestCall::status("/user/changepwd", { { "userId", userId },
                                                    { "oldPassword", oldPassword },
                                                    { "newPassword", newPassword },
                                                    { "confirmPassword", confirmPassword } });
}

long long UserRequest::userSendSMSWithPhoneNoReqTypeSNStype(const std::string& phoneNo, const std::string& reqType,
                                                            long long SNStype)
{
    const UserRow row { .transportText = kSMSTimeOutText };
    if (SNStype == 0)
        return RequestCall::status("/user/sendsms", { { "phoneNo", phoneNo }, { "reqType", reqType } }, row);
    // For e-mail, phoneNo carries the address and reqType is sent as "type".
    return RequestCall::status("/join/sendEmailVeriCode", { { "email", phoneNo }, { "type", reqType } }, row);
}

std::optional<fnd::Value> UserRequest::getUserDataWithUserId(long long userId)
{
    return RequestCall::record("/join/getBaseInfo", { { "userId", std::to_string(userId) } });
}

std::optional<fnd::Value> UserRequest::getUserCollectList(const fnd::Value& request)
{
    // Members of the request outside this list are not sent, so a new filter has to be named here
    // as well as set by the caller.
    return RequestCall::record("/personal/collect", RequestCall::pick(request, { "userId", "beginIndex", "endIndex" }));
}

long long UserRequest::updateUserInfo(const fnd::Value& userInfo)
{
    return RequestCall::status("/personal/baseinfo/edit",
                               RequestCall::pick(userInfo, { "userId", "realName", "gender", "birthDay", "phoneNo",
                                                             "email", "cityCode", "jobIntent", "jobType" }));
}

std::optional<fnd::Value> UserRequest::getApplyList(const fnd::Value& request)
{
    return RequestCall::record("/newresume/candidateList",
                               RequestCall::pick(request, { "userId", "beginIndex", "endIndex", "deliverType" }));
}

long long UserRequest::updateUserPassportWithPhoneWithCode(const std::string& userId, const std::string& phoneNo,
                                                           const std::string& validCode)
{
    return RequestCall::status("/personal/accountbind",
                               { { "userId", userId }, { "phoneNo", phoneNo }, { "validCode", validCode } });
}

long long UserRequest::userFeedbackCommentUiConvenienceSpeedAbundantReadablity(
    const std::string& userId, const std::string& comment, const std::string& ui, const std::string& convenience,
    const std::string& speed, const std::string& abundant, const std::string& readablity)
{
    // The comment is sent as "content", and "source" is a constant that callers cannot change.
    return RequestCall::status("/personal/feedback", { { "userId", userId },
                                                       { "content", comment },
                                                       { "source", "5" },
                                                       { "ui", ui },
                                                       { "convenience", convenience },
                                                       { "speed", speed },
                                                       { "abundant", abundant },
                                                       { "readablity", readablity } });
}

long long UserRequest::applyChangeCount(const std::string& userId)
{
    return RequestCall::value("/job/applyChangeCount", { { "userId", userId } },
                              { .success = RequestCall::int32Field("changeCount"), .refused = 0, .unreadable = 0 });
}

long long UserRequest::changeWhoSeeMeCount(const std::string& userId)
{
    // Reads "changeCount" just as applyChangeCount does, with the same failure values, although
    // the path differs.
    return RequestCall::value("/resume/unreadCount", { { "userId", userId } },
                              { .success = RequestCall::int32Field("changeCount"), .refused = 0, .unreadable = 0 });
}

fnd::Value UserRequest::changeMsgCount(const std::string& userId)
{
    auto outcome = RequestCall::send("/msg/msgCount", { { "userId", userId } });
    if (!outcome.succeeded())
        return fnd::Value::object();
    // Null data is not singled out as in getQQInformation: a successful reply without data hands
    // back the null itself, not an empty object.
    return std::move(outcome.data);
}

void UserRequest::userUploadAvatar(const fnd::Value& fields)
{
    postFileForm(fields, AppConfig::serviceRoot() + "/personal/upload/avatar");
}

void UserRequest::userUploadPhotoUrl(const fnd::Value& fields, const std::string& address)
{
    // The address is passed on unchanged, so it must be complete; the service root is not put in
    // front of it.
    postFileForm(fields, address);
}

RequestCall::Outcome UserRequest::userUploadPhotoUrlOutcome(const fnd::Value& fields, const std::string& address)
{
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), fnd::Value::object());
    // The final true forces multipart even when no field names a file; postFileForm leaves that
    // argument at its default.
    protocol->commonPostRequestWithFileWithFileData(address, fields, {}, true);
    // Reads the reply from the same protocol object, so this has to follow the post.
    return RequestCall::judge(*protocol);
}

void UserRequest::userDownloadAvatar(const std::string& address)
{
    auto bytes = net::DataLoader::load(address);
    // The bytes are stored undecoded and wrapped as data, the form getUserImage tests for. A
    // failed load stores null, which drops the previous avatar too.
    Common::setObjectToUserDefaultsWithKey(bytes ? fnd::makeData(std::move(*bytes)) : fnd::Value(), kHeadImageKey);
}

// Tries the stored bytes, then the packaged file, then a clear picture, moving on whenever one is
// missing or cannot be decoded. Nothing is cached: each call decodes again and returns a new
// image.
std::shared_ptr<gfx::Image> UserRequest::getUserImage()
{
    auto stored = Common::objectFromUserDefaults(kHeadImageKey);
    if (fnd::isData(stored)) {
        auto bytes = fnd::dataBytes(stored);
        if (auto image = gfx::Image::decode(bytes))
            return std::make_shared<gfx::Image>(std::move(*image));
    }
    if (auto path = fnd::Bundle::main().pathForResource("userhead", "jpg")) {
        if (auto image = gfx::Image::fromFile(*path))
            return std::make_shared<gfx::Image>(std::move(*image));
    }
    // A package without its default picture still gets a picture to draw.
    return std::make_shared<gfx::Image>(gfx::Image::filled(gfx::Color::clear()));
}
