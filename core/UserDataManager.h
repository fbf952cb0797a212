#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Who is signed in. The signed-in user's record ("UserData") and the three resume-section lists
// ("QoUserEduData", "QoUserExpData", "QoUserWorkData") live in the user defaults, so they
// survive restarts; the rest (selected city, career-guidance command, SMS times, last error
// text) lives in memory for the run.
//
// Threads: made on the main thread before any worker asks for it. The sign-in, registration,
// reload and membership calls block and are made from worker threads; the last error text may
// be set from any thread and read from any other. The other in-memory values belong to the
// main thread.
class UserDataManager {
public:
    static constexpr const char* kUserDataKey = "UserData";
    static constexpr const char* kEduDataKey = "QoUserEduData";
    static constexpr const char* kExpDataKey = "QoUserExpData";
    // The award editor's working picture: a defaults entry and a file of this name in tmp.
    static constexpr const char* kAwardPictureName = "reward_temp.png";
    // The certificate editor's pending picture, kept the same way.
    static constexpr const char* kCertificatePictureName = "cert_temp.png";
    static constexpr const char* kWorkDataKey = "QoUserWorkData";
    static constexpr const char* kHeadImageKey = "headimage.jpg";
    static constexpr const char* kCityDataKey = "UserCityData";

    // The one session, made on first use; making it also makes the page-view log manager.
    static std::shared_ptr<UserDataManager> sharedUserDataManager();
    // A session of its own: the values in memory as a fresh start has them.
    static std::shared_ptr<UserDataManager> create();

    // True when "UserData" holds a record, also the provisional one of a QQ account being bound.
    bool isLogin() const;
    // The record's "userId" as text ("" in the provisional record); nothing when signed out.
    std::optional<std::string> getUserId() const;
    // A copy of the stored record; an empty object when signed out.
    fnd::Value getUserData() const;
    // The stored lists; null when none is stored.
    fnd::Value getUserEduData() const;
    fnd::Value getUserExpData() const;
    fnd::Value getUserWorkData() const;
    // One stored list read in place (`kEduDataKey`, `kExpDataKey`, `kWorkDataKey`): the value
    // never changes under its holder. Never null; holds null when no list is stored.
    std::shared_ptr<const fnd::Value> storedList(const char* key) const;

    // The password sign-in: the user id (1 or more) on success, the negated service code on a
    // refusal, -1 when the service could not be asked or sent no record. A failure before the
    // record arrives changes nothing. Blocks.
    long long userLoginWithUserNamePassword(const std::string& userName, const std::string& password);
    // The QQ sign-in: the user id (1 or more) on success. Without a user id or a record the
    // user ends signed out, the answer is 0 and the last error text says so. Blocks.
    static long long userLoginWithQQ(const std::string& openId);
    static constexpr const char* kQQLoginFailedText = "QQ登录失败，请稍后再试";
    // The new user id; 0 or a negative code on failure, -1 when no record came back. Blocks.
    long long userRegistWithUserNamePasswordValidCodeIsVIP(const std::string& userName, const std::string& password,
                                                           const std::string& validCode, const std::string& isVIP);
    // Re-reads the record, the lists and the avatar: the user id, or -1 (changing nothing) when
    // signed out or when no record came back. A list whose fetch failed keeps its cached value.
    // Blocks.
    long long reloadDataFromServer();
    // The membership tier: 1 white, 2 gold; 0 on any failure. Blocks.
    long long getVipState(const std::string& userId);
    // Refreshes userData and downloads the avatar of its "imgUrl". Blocks.
    void reloadUserImage();
    // Stores the packaged default avatar as the user's picture.
    void resetUserImage();
    // Removes every per-user key (the record, the lists, the avatar and the picked avatar, the
    // QQ nickname, the invitation offer, the entry pictures "practice_<id>.png", the pending
    // award and certificate pictures) and the temporary picture files, and empties the cookie store and URL cache.
    void logout();
    static constexpr const char* kPerUserKeys[] = { kUserDataKey, kEduDataKey, kExpDataKey, kWorkDataKey,
                                                    kHeadImageKey, "headimagemodify.png", "QQnickName",
                                                    "userFirstInviteCode", kAwardPictureName,
                                                    kCertificatePictureName };
    static constexpr const char* kPerUserTemporaryFiles[] = { "headimagemodify.png", kAwardPictureName,
                                                              kCertificatePictureName };

    // Safe from any thread: readers always get a whole text.
    void setErrMsg(std::string text);
    // "" when no error text was ever set.
    std::string getErrMsg() const;

    const fnd::Value& userData() const { return userData_; }
    const fnd::Value& selectCityData() const { return selectCityData_; }
    void setSelectCityData(fnd::Value city) { selectCityData_ = std::move(city); }
    void setNewCity(fnd::Value city) { selectCityData_ = std::move(city); }
    const fnd::Value& dicJobGuide() const { return dicJobGuide_; }
    void setDicJobGuide(fnd::Value command) { dicJobGuide_ = std::move(command); }
    // Seconds since 1970.
    std::int64_t sendTime() const { return sendTime_; }
    void setSendTime(std::int64_t seconds) { sendTime_ = seconds; }
    std::int64_t getCodeTime() const { return getCodeTime_; }
    void setGetCodeTime(std::int64_t seconds) { getCodeTime_ = seconds; }
    std::int64_t writePageStepIndex() const { return writePageStepIndex_; }
    void setWritePageStepIndex(std::int64_t index) { writePageStepIndex_ = index; }

    UserDataManager();

private:
    // Stores the record of `userId` and fetches its lists and avatar; false, changing nothing,
    // when no record came back.
    enum class KeepCachedLists { Never, OnFailure };
    static bool storeSession(long long userId);
    static void storeSession(long long userId, const fnd::Value& record,
                             KeepCachedLists keep = KeepCachedLists::Never);

    fnd::Value userData_;
    fnd::Value selectCityData_;
    fnd::Value dicJobGuide_;
    std::int64_t sendTime_ = 0;
    std::int64_t getCodeTime_ = 0;
    std::int64_t writePageStepIndex_ = -1;

    mutable std::mutex errMsgMutex_;
    std::string errMsg_;
};
