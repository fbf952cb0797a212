#pragma once

#include "platform/foundation/Value.h"

#include <functional>

// The share event of the share panel, posted to "/logs/share". Fire and forget.
class ShareStatic {
public:
    static constexpr double kTimeOutSeconds = 15;

    // Posts `parameter` (plain, as the panel gives it) in the envelope with the block client.
    // `success` and `failed` are never called: the panel goes on without waiting. Main thread.
    static void shareStaticSuccessFailed(const fnd::Value& parameter, std::function<void()> success,
                                         std::function<void()> failed);
};
