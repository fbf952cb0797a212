#pragma once

#include "platform/foundation/Value.h"
#include "service/RequestCall.h"

#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}

// The account requests. Each call is one blocking exchange on the calling thread, recorded as
// traffic whatever its outcome.
//
// Status calls give 0 (or their value) on success and a negative value on failure: the negated
// respCode after storing respDesc as the session's last error text, or -1 (0 for the sign-in
// and registration, whose success is a user id) when the service could not be reached or sent
// no readable reply, after storing a network error text. Value calls give their failure value
// and store no text. Record calls give `data` or nothing and store no text.
class UserRequest {
public:
    static constexpr const char* kFirstLoginKey = "userFirstInviteCode";
    static constexpr const char* kHeadImageKey = "headimage.jpg";
    static constexpr const char* kSMSTimeOutText = "服务器超时!";

    // The new user id; 0 when the service could not be asked or sent no readable reply.
    static long long userRegistWithUserNamePasswordValidCodeIsVIP(const std::string& userName,
                                                                  const std::string& password,
                                                                  const std::string& validCode,
                                                                  const std::string& isVIP);
    // The user id; on success "firstLogin" is stored under kFirstLoginKey (absent removes it).
    // 0 when the service could not be asked or sent no readable reply.
    static long long userLoginWithUserNamePassword(const std::string& userName, const std::string& password);
    // data.status; -1 on every failure.
    static long long checkIsRegistedType(const std::string& userName, const std::string& type);
    // 1 on success; -1 on every failure.
    static long long qqRegister(const std::string& openId);
    // 1 when data.status is 1, else 0 when data.phone is a non-empty text, else -1; -1 on every
    // failure.
    static long long CheckIsPhoneUser(const std::string& userId);
    // The same answer with a failure told apart: nothing when the service could not be reached
    // or sent no readable reply; a refusal is -1 as above.
    static std::optional<long long> checkIsPhoneUserOutcome(const std::string& userId);
    static long long bindUserPasswordOpenId(const std::string& userName, const std::string& password,
                                            const std::string& openId);
    // data.status; -1 on every failure.
    static long long bindPhoneNumberTypeVericode(const std::string& userId, const std::string& number,
                                                 const std::string& type, const std::string& vericode);
    // `data`; an empty object on every failure, nothing when a successful reply has no data.
    static std::optional<fnd::Value> getQQInformation(const std::string& openId);
    // `type` 0 resets by phone, any other value by e-mail. A transport failure stores
    // kSMSTimeOutText.
    static long long userFindPasswordWithUserNamePasswordValidCodeType(const std::string& userName,
                                                                       const std::string& password,
                                                                       const std::string& validCode, long long type);
    static long long userPasswordUpdateWithUserIdOldPasswordNewPasswordConfirmPassword(
        const std::string& userId, const std::string& oldPassword, const std::string& newPassword,
        const std::string& confirmPassword);
    // `SNStype` 0 sends an SMS, any other value an e-mail. A transport failure stores
    // kSMSTimeOutText.
    static long long userSendSMSWithPhoneNoReqTypeSNStype(const std::string& phoneNo, const std::string& reqType,
                                                          long long SNStype);
    static std::optional<fnd::Value> getUserDataWithUserId(long long userId);
    // Reads "userId", "beginIndex", "endIndex".
    static std::optional<fnd::Value> getUserCollectList(const fnd::Value& request);
    // Reads the profile fields "userId" ... "jobType".
    static long long updateUserInfo(const fnd::Value& userInfo);
    // Reads "userId", "beginIndex", "endIndex", "deliverType".
    static std::optional<fnd::Value> getApplyList(const fnd::Value& request);
    static long long updateUserPassportWithPhoneWithCode(const std::string& userId, const std::string& phoneNo,
                                                         const std::string& validCode);
    static long long userFeedbackCommentUiConvenienceSpeedAbundantReadablity(
        const std::string& userId, const std::string& comment, const std::string& ui, const std::string& convenience,
        const std::string& speed, const std::string& abundant, const std::string& readablity);
    // data.changeCount; 0 on a refusal or an unreadable reply, -1 on a transport failure.
    static long long applyChangeCount(const std::string& userId);
    static long long changeWhoSeeMeCount(const std::string& userId);
    // `data`; an empty object on every failure.
    static fnd::Value changeMsgCount(const std::string& userId);

    // Multipart posts whose reply is not read; only "file" and "imgs" entries naming a file
    // inside the sandbox travel as files. They record no traffic.
    static void userUploadAvatar(const fnd::Value& fields);
    static void userUploadPhotoUrl(const fnd::Value& fields, const std::string& address);
    // The same post, always multipart, with its reply judged, for screens that report the outcome.
    static RequestCall::Outcome userUploadPhotoUrlOutcome(const fnd::Value& fields, const std::string& address);
    // Stores the picture at `address` under kHeadImageKey; a failed load removes the key.
    static void userDownloadAvatar(const std::string& address);
    // The stored avatar, else the packaged "userhead.jpg"; never null.
    static std::shared_ptr<gfx::Image> getUserImage();
};
