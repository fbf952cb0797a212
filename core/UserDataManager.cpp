/*
 * Carries an account between the service and the user defaults. The login, record and list getters
 * read the defaults afresh on each call, while the members hold values for the run. Sign-in and
 * reload first need a user id, then fetch the record, and only with that in hand write it and go
 * on to the lists and the avatar; registration stores the record alone. logout undoes this by
 * clearing the stored keys, pictures, temporary files, cookies and cached responses.
 */
#include "core/UserDataManager.h"

#include "core/Common.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/CookieStore.h"
#include "platform/net/URLCache.h"
#include "service/RequestCall.h"
#include "service/ResumeRequest.h"
#include "service/UserRequest.h"
#include "store/PageViewLogManager.h"

namespace {

// Property lists have no null: a reply's null members are left out before it is stored.
fnd::Value withoutNulls(fnd::Value value)
{
    // Works down through nested values: {"a": null, "b": [1, null, 2]} becomes {"b": [1, 2]}, so
    // array elements after a null move up. A null passed in at the top comes back as null.
    if (value.is_object()) {
        fnd::Value kept = fnd::Value::object();
        for (auto& [key, member] : value.items()) {
            if (!member.is_null())
                kept[key] = withoutNulls(std::move(member));
        }
        return kept;
    }
    if (value.is_array()) {
        fnd::Value kept = fnd::Value::array();
        for (auto& element : value) {
            if (!element.is_null())
                kept.push_back(withoutNulls(std::move(element)));
        }
        return kept;
    }
    return value;
}

// Taken by value: a 10,000-row list is moved through, never copied on its way into the store.
void storeObject(std::optional<fnd::Value> object, const char* key)
{
    // A missing object is written as null, the same way logout clears a key, so the getters then
    // find nothing stored.
    Common::setObjectToUserDefaultsWithKey(object ? withoutNulls(std::move(*object)) : fnd::Value(), key);
}

// The record of `userId`, when the service sent one.
std::optional<fnd::Value> fetchRecord(long long userId)
{
    auto record = UserRequest::getUserDataWithUserId(userId);
    // A reply that is not an object counts as no record, so callers may add members to what they
    // get.
    if (!record || !record->is_object())
        return std::nullopt;
    return record;
}

std::string avatarAddress(const fnd::Value& record)
{
    const fnd::Value* address = fnd::member(record, "imgUrl");
    return address ? fnd::stringValue(*address) : std::string();
}

} // namespace

std::shared_ptr<UserDataManager> UserDataManager::sharedUserDataManager()
{
    // Read by service calls on worker queues, which may still run at exit: never destroyed.
    static const auto& shared = *new std::shared_ptr<UserDataManager>([] {
        auto manager = create();
        // Runs inside the initialiser of the static, so making the log manager must not ask for
        // the shared session again: re-entering that initialiser is undefined behaviour.
        PageViewLogManager::sharedPageViewLogManager();
        return manager;
    }());
    return shared;
}

std::shared_ptr<UserDataManager> UserDataManager::create()
{
    return std::make_shared<UserDataManager>();
}

// getUserData runs before the members are complete; that works because it reads only the defaults
// and must stay so.
UserDataManager::UserDataManager()
    : userData_(getUserData())
    , selectCityData_(Common::objectFromUserDefaults(kCityDataKey))
{
}

bool UserDataManager::isLogin() const
{
    return !Common::objectFromUserDefaults(kUserDataKey).is_null();
}

std::optional<std::string> UserDataManager::getUserId() const
{
    auto record = Common::objectFromUserDefaults(kUserDataKey);
    const fnd::Value* userId = fnd::member(record, "userId");
    // A record without a userId gives nothing here although isLogin is true for it.
    if (!userId || userId->is_null())
        return std::nullopt;
    return fnd::stringValue(*userId);
}

fnd::Value UserDataManager::getUserData() const
{
    auto record = Common::objectFromUserDefaults(kUserDataKey);
    return record.is_object() ? std::move(record) : fnd::Value::object();
}

fnd::Value UserDataManager::getUserEduData() const
{
    return Common::objectFromUserDefaults(kEduDataKey);
}

std::shared_ptr<const fnd::Value> UserDataManager::storedList(const char* key) const
{
    // One shared null value serves each miss, so callers can dereference the result without a
    // check.
    static const auto kNone = std::make_shared<const fnd::Value>();
    auto list = fnd::UserDefaults::standard().sharedObjectForKey(key);
    return list ? list : kNone;
}

fnd::Value UserDataManager::getUserExpData() const
{
    return Common::objectFromUserDefaults(kExpDataKey);
}

fnd::Value UserDataManager::getUserWorkData() const
{
    return Common::objectFromUserDefaults(kWorkDataKey);
}

long long UserDataManager::userLoginWithUserNamePassword(const std::string& userName, const std::string& password)
{
    // A negative answer is handed back unchanged, so -5 stays -5; 0 and a missing record both
    // become -1; 42 with a record is stored and returned.
    long long userId = UserRequest::userLoginWithUserNamePassword(userName, password);
    if (userId < 0)
        return userId;
    // 0 is no answer: there is no user 0 to ask for.
    if (userId == 0 || !storeSession(userId))
        return -1;
    return userId;
}

long long UserDataManager::userLoginWithQQ(const std::string& openId)
{
    auto info = UserRequest::getQQInformation(openId);
    const fnd::Value* userIdValue = info ? fnd::member(*info, "userId") : nullptr;
    // A missing reply or userId counts as 0, and ids below 1 skip the fetch, so these cases and a
    // missing record share the one failure branch below.
    long long userId = userIdValue ? fnd::intValue(*userIdValue) : 0;
    auto record = userId > 0 ? fetchRecord(userId) : std::nullopt;
    if (!record) {
        // Also drops the provisional record of an account that was being bound.
        Common::setObjectToUserDefaultsWithKey(nullptr, kUserDataKey);
        // This method is static and has no session of its own, so the text goes to the shared one,
        // where getErrMsg finds it.
        sharedUserDataManager()->setErrMsg(kQQLoginFailedText);
        return 0;
    }
    (*record)["numberType"] = "2";
    // Uses the default KeepCachedLists::Never, so lists left by an earlier account cannot survive
    // a failed fetch.
    storeSession(userId, *record);
    return userId;
}

long long UserDataManager::userRegistWithUserNamePasswordValidCodeIsVIP(const std::string& userName,
                                                                        const std::string& password,
                                                                        const std::string& validCode,
                                                                        const std::string& isVIP)
{
    long long userId = UserRequest::userRegistWithUserNamePasswordValidCodeIsVIP(userName, password, validCode, isVIP);
    if (userId < 1)
        return userId;
    // The service has already given out an id by now; -1 means only that the record could not be
    // fetched, not that registration was refused.
    auto record = fetchRecord(userId);
    if (!record)
        return -1;
    // Writes the record only; the three list keys stay as they were.
    storeObject(record, kUserDataKey);
    return userId;
}

long long UserDataManager::reloadDataFromServer()
{
    auto text = getUserId();
    // Signed out gives 0 here, which turns into -1 below before the service is asked.
    long long userId = text ? fnd::intValue(fnd::Value(*text)) : 0;
    if (userId < 0)
        return userId;
    if (userId == 0)
        return -1;
    auto record = fetchRecord(userId);
    if (!record)
        return -1;
    // The same user is being refreshed, so a cached list is better than none when its fetch fails.
    storeSession(userId, *record, KeepCachedLists::OnFailure);
    return userId;
}

long long UserDataManager::getVipState(const std::string& userId)
{
    // Refusal, unreadable reply and transport failure all map to 0, so a caller cannot tell them
    // apart.
    return RequestCall::value("/personal/baseinfo/getVip",
                              { { "userId", userId },
                                { "iosversion", fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion") } },
                              { .success = RequestCall::int64Field("vip"), .refused = 0, .unreadable = 0,
                                .transport = 0 });
}

void UserDataManager::reloadUserImage()
{
    // userData_ is a copy taken at construction and renewed only here; signing in writes the
    // defaults but not this member.
    userData_ = getUserData();
    UserRequest::userDownloadAvatar(avatarAddress(userData_));
}

void UserDataManager::resetUserImage()
{
    std::optional<fnd::Bytes> png;
    if (auto path = fnd::Bundle::main().pathForResource("userhead", "jpg")) {
        if (auto image = gfx::Image::fromFile(*path))
            png = image->pngData();
    }
    // The packaged JPEG is stored as PNG data, whatever the key's ending says. If the file is
    // missing or cannot be decoded, null is written and no picture stays stored.
    Common::setObjectToUserDefaultsWithKey(png ? fnd::makeData(std::move(*png)) : fnd::Value(), kHeadImageKey);
}

void UserDataManager::logout()
{
    for (const char* key : kPerUserKeys)
        Common::setObjectToUserDefaultsWithKey(nullptr, key);
    // Pictures of the account's certificates and awards are not the next user's, whichever ids
    // they had.
    const std::string prefix = ResumeRequest::practicePictureKey("");
    // Cuts the ending off the key made for an empty id: "practice_.png" leaves "practice_". The
    // view points into prefix, which must outlive it.
    const std::string_view stem(prefix.data(), prefix.size() - std::string_view(".png").size());
    auto& defaults = fnd::UserDefaults::standard();
    // Loops over a copy of the defaults, so removing keys on the way does not disturb the
    // iteration.
    const fnd::Value stored = defaults.dictionaryRepresentation();
    for (const auto& [key, value] : stored.items()) {
        // Being longer than the key for an empty id means there is an id: "practice_12.png" has 15
        // characters against 13 and is removed.
        if (key.size() > prefix.size() && key.starts_with(stem) && key.ends_with(".png"))
            defaults.removeObjectForKey(key);
    }
    for (const char* file : kPerUserTemporaryFiles)
        fnd::FileManager::defaultManager().removeItem(fnd::Sandbox::tmp() / file);
    net::CookieStore::shared().deleteAllCookies();
    net::URLCache::shared().removeAllCachedResponses();
}

void UserDataManager::setErrMsg(std::string text)
{
    std::lock_guard lock(errMsgMutex_);
    // Swapping leaves the old text in the parameter, which is freed after the lock is released.
    errMsg_.swap(text);
}

std::string UserDataManager::getErrMsg() const
{
    std::lock_guard lock(errMsgMutex_);
    // The copy is made while the lock is still held, so a concurrent setErrMsg cannot change it
    // halfway.
    return errMsg_;
}

bool UserDataManager::storeSession(long long userId)
{
    auto record = fetchRecord(userId);
    if (!record)
        return false;
    storeSession(userId, *record);
    return true;
}

void UserDataManager::storeSession(long long userId, const fnd::Value& record, KeepCachedLists keep)
{
    // With KeepCachedLists::Never a failed fetch goes on to storeObject and overwrites the key
    // with null.
    const auto storeList = [keep](std::optional<fnd::Value> list, const char* key) {
        // A reload whose fetch brought nothing keeps what the cache held: an empty list must
        // mean the user has no entries, not that the service could not be asked.
        if (!list && keep == KeepCachedLists::OnFailure)
            return;
        storeObject(std::move(list), key);
    };
    // The record goes in before the lists are fetched, so another thread can see the new user
    // signed in while the old lists are still stored.
    storeObject(record, kUserDataKey);
    storeList(ResumeRequest::getEduExerienceList(userId), kEduDataKey);
    storeList(ResumeRequest::getSchoolPracticeListWithType(userId, 0), kExpDataKey);
    // Fetched before the avatar download but stored after it, which makes the work list the last
    // of the three lists to be written.
    auto workList = ResumeRequest::getWorkExerienceList(userId);
    UserRequest::userDownloadAvatar(avatarAddress(record));
    storeList(std::move(workList), kWorkDataKey);
}
