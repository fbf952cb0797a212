#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

// Turns a link string of the service (a banner's or an activity's "iosLink") into navigation.
// Fields are split at every "|", empty ones counting; a link without "|" does nothing. Field 0
// is a keyword of the client's table (a native screen or a tab) or else a web address followed by
// the page's five flags: address|isCheckLogin|isShowNav|NavTitle|isPassPort|isOrginURL. Screens
// are pushed, bottom bar hidden, on the routing screen's navigation controller; the routing
// screen is the delegate of a sign-in screen the router opens. The router keeps no state.
//
// A keyword link that lacks the fields its keyword reads does nothing, and so does a web link of
// fewer than six fields. A web address opens only when it is http or https, and the sign-in
// ticket is asked for only on the configured web host. An empty user id is nobody signed in.
//
// The home screen calls routeBannerTap() from its banner tap handler (clickWebView); the
// activity zone and the job-talk page call route().
//
// Threads: the main thread only.
class AppLinkRouter {
public:
    enum class Origin {
        // The home screen: a web page opened by a link also logs page view "147".
        Home,
        // Any other routing screen: nothing is logged.
        Other,
        // The job-talk page's pictures: as Other, but "huodongzhuanqu" opens nothing.
        JobTalk,
    };

    static void route(const std::string& link, const std::shared_ptr<ui::ViewController>& routingScreen,
                      Origin origin = Origin::Other);
    // Sends behaviour record "147" for every tap, then routes the "iosLink" of the banner at
    // index `tappedViewTag` - 1000 of `adsList`; a tag outside the list routes nothing.
    static void routeBannerTap(const fnd::Value& adsList, int tappedViewTag,
                               const std::shared_ptr<ui::ViewController>& routingScreen);

    static std::vector<std::string> splitFields(const std::string& link);
};
