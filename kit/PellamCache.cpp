/*
 * Keeps a session value as an archive in the user defaults and announces updates to it. Writing
 * and reading both test the value with isArchivable, so an unsupported kind is neither stored nor
 * handed out. The static session methods work through the shared instance under one key, and
 * refreshUserSession combines them: store, read back, post.
 */
#include "kit/PellamCache.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

const std::shared_ptr<PellamCache>& PellamCache::shareInstance()
{
    static const std::shared_ptr<PellamCache> instance = std::make_shared<PellamCache>();
    return instance;
}

// Descends into arrays and dictionaries and stops at the first unsupported element: [1, [2, null]]
// fails because of the inner null. Empty containers pass.
bool PellamCache::isArchivable(const fnd::Value& value)
{
    if (value.is_string() || value.is_number() || value.is_boolean() || fnd::isData(value))
        return true;
    if (value.is_array()) {
        for (const auto& element : value) {
            if (!isArchivable(element))
                return false;
        }
        return true;
    }
    // A date must be ruled out before the members are walked, or it could pass as an ordinary
    // dictionary.
    if (value.is_object() && !fnd::isDate(value)) {
        for (const auto& [key, element] : value.items()) {
            if (!isArchivable(element))
                return false;
        }
        return true;
    }
    return false;
}

bool PellamCache::privateSetObjectForKey(const std::optional<fnd::Value>& value, std::string_view key)
{
    auto& defaults = fnd::UserDefaults::standard();
    if (!value || value->is_null()) {
        defaults.removeObjectForKey(key);
        return defaults.synchronize();
    }
    // A refused value leaves the one stored earlier untouched.
    if (!isArchivable(*value))
        return false;
    defaults.setData(key, fnd::KeyedArchiver::archivedData(*value));
    return defaults.synchronize();
}

std::optional<fnd::Value> PellamCache::privateObjectForKey(std::string_view key) const
{
    auto data = fnd::UserDefaults::standard().dataForKey(key);
    if (!data)
        return std::nullopt;
    auto value = fnd::KeyedArchiver::unarchive(*data);
    // Missing, unreadable and unsupported data all look the same to the caller.
    if (!value || !isArchivable(*value))
        return std::nullopt;
    return value;
}

bool PellamCache::setSessionValues(const std::optional<fnd::Value>& value)
{
    return shareInstance()->privateSetObjectForKey(value, userSessionKey);
}

std::optional<fnd::Value> PellamCache::getSessionValues()
{
    return shareInstance()->privateObjectForKey(userSessionKey);
}

void PellamCache::refreshUserSession(const std::optional<fnd::Value>& value)
{
    setSessionValues(value);
    fnd::Value userInfo = nullptr;
    // Reads the store instead of using `value`, so after a refused write the notification carries
    // the earlier value that is still there. It is posted whether or not the write succeeded.
    if (auto stored = getSessionValues())
        userInfo = fnd::Value{{userSessionKey, std::move(*stored)}};
    fnd::NotificationCenter::defaultCenter().post(globalUpdateUserNotification, shareInstance(), std::move(userInfo));
}

void PellamCache::notificationResponseWithBlock(const std::function<void(const std::string&)>& block)
{
    if (block)
        block(globalUpdateUserNotification);
}
