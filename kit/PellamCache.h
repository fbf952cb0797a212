#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The kit's shared settings: overrides for every transition animator and a session value kept
// as a keyed archive in the standard user defaults.
//
// A stored value may hold only what the kit archives: dictionaries, arrays, texts, numbers
// (booleans among them) and data. Storing anything else (a null, a date) stores nothing, and
// reading an archive that holds anything else reads as no value.
class PellamCache {
public:
    static constexpr const char* userSessionKey = "PellamCacheUserSessionKey";
    static constexpr const char* globalUpdateUserNotification = "PellamCacheGlobalUpdateUserNotification";

    // Made once, on first use; safe from any thread.
    static const std::shared_ptr<PellamCache>& shareInstance();

    // The rest runs on the caller's thread, in practice the main thread.

    // Seconds; 0 leaves every animator its own duration.
    double transtionDuration() const { return transtionDuration_; }
    void setTranstionDuration(double seconds) { transtionDuration_ = seconds; }
    // 0 leaves every animator its own type.
    long long transtionType() const { return transtionType_; }
    void setTranstionType(long long type) { transtionType_ = type; }
    bool isLogin() const { return isLogin_; }
    void setIsLogin(bool isLogin) { isLogin_ = isLogin; }

    // Stores (nothing or null removes) the session value and writes the defaults to disk at
    // once. False when the value is not archivable or the file could not be written.
    static bool setSessionValues(const std::optional<fnd::Value>& value);
    static std::optional<fnd::Value> getSessionValues();
    // Stores as setSessionValues, then posts globalUpdateUserNotification with the shared
    // instance as sender and {userSessionKey: the stored value} as user info (none when no
    // value is stored).
    static void refreshUserSession(const std::optional<fnd::Value>& value);
    // Calls `block` at once with the notification's name; registers nothing.
    static void notificationResponseWithBlock(const std::function<void(const std::string&)>& block);

    bool privateSetObjectForKey(const std::optional<fnd::Value>& value, std::string_view key);
    std::optional<fnd::Value> privateObjectForKey(std::string_view key) const;

    // True for the kinds of value the kit archives, all the way down.
    static bool isArchivable(const fnd::Value& value);

private:
    double transtionDuration_ = 0;
    long long transtionType_ = 0;
    bool isLogin_ = false;
};
