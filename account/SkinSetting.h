#pragma once

#include <functional>
#include <memory>
#include <string>

class BaseViewController;

// The one service setting behind skins and covers: "/travel/setSkin" {userId, type, mark},
// posted with the block client while the screen's progress overlay is up. The reply reaches the
// screen only while it exists: accepted (2000) runs `onAccepted` with the live screen; another code shows the
// service's text in an alert without title; a failed exchange shows the network alert. The
// overlay hides first in every case. Main thread only.
class SkinSetting {
public:
    static constexpr const char* kMethod = "/travel/setSkin";
    static constexpr const char* kCoverType = "1";
    static constexpr const char* kSkinType = "2";

    SkinSetting();

    // REQUIRES: the screen made its progress overlay (initProgress()).
    void post(BaseViewController& screen, const std::string& userId, const std::string& type, const std::string& mark,
              std::function<void(BaseViewController&)> onAccepted);
    // True from a post until its reply or failure has been handled; the screens take no new
    // choice meanwhile.
    bool isPending() const { return *pending_; }

private:
    std::shared_ptr<bool> pending_;
};
