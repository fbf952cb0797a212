#pragma once

#include <optional>
#include <string>

// The subscription and customisation states of a signed-in user, asked of the service in
// order: "/campusTalk/isSubscribe" (products "2,3"), then, when that succeeded,
// "/campusTalk/isSub". Each exchange is counted as traffic.
class CareerTalkSubscription {
public:
    // What the checks learnt; a field that stays empty was not answered.
    struct Answers {
        std::optional<std::string> isSubscribe; // set only by a 2000 reply: the checks are done
        std::optional<std::string> isCustomize;
        std::optional<std::string> customizeUrl;
    };

    // Blocks the calling thread for both exchanges. A transport failure or a reply that does
    // not read stores nothing; another respCode than 2000 gives `isCustomize` "0" and the
    // reply's `url`, and skips the second check.
    static Answers check(const std::string& userId);
};
