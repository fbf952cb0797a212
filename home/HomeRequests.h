#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The home screen's own asynchronous requests, one row per tag: the service method, whether
// its loading overlay shows (under the tag as decimal text) and its parameters. Parameters
// that come from the stored location or city read the standard user defaults when built.
class HomeRequests {
public:
    enum Tag : int {
        Ads = 0,
        HighPay = 1,
        AttentionItem = 4,
        Seminar = 5,
        PartNeighborhood = 6,
        CityName = 7,
    };

    static constexpr const char* kJobRecoMethod = "/job/jobReco";
    // Overlay identifiers of the two exchanges that are not tagged requests.
    static constexpr const char* kJobRecoOverlay = "8";
    static constexpr const char* kBadgeOverlay = "10";

    // Nothing for a tag that is not one of the rows.
    static std::optional<std::string_view> method(int tag);
    static bool showsOverlay(int tag);
    static std::string overlayIdentifier(int tag) { return std::to_string(tag); }

    // The plain (not yet enciphered) parameters of `tag`; `userId` is read by the attention
    // request only.
    static fnd::Value parameters(int tag, const std::string& userId = {});
};
