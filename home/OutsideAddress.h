#pragma once

#include <string>
#include <string_view>

// Checks an address that came from outside the client (a link string, an own-scheme command)
// before the in-app web page opens it.
class OutsideAddress {
public:
    // True for an http or https address with a host and no spaces or control characters.
    static bool opensInClient(std::string_view address);
    // True when the address opens in the client and has the origin of the configured web root:
    // only such pages get the sign-in ticket or the page commands. The one check for both.
    static bool isOnWebHost(std::string_view address);
    // Same scheme, host (without case) and port, a missing port being the scheme's default. An
    // address with user information ("user@host") never matches: it is how a foreign host
    // dresses up as ours.
    static bool isSameOrigin(std::string_view address, std::string_view root);
    // The host of an http or https address, lower case, without user information or port; ""
    // when there is none.
    static std::string host(std::string_view address);
};
