#pragma once

#include <string>
#include <string_view>

// Checks an address that came from outside the client (a link string, an own-scheme command)
// before the in-app web page opens it.
class OutsideAddress {
public:
    // True for an http or https address with a host and no spaces or control characters.
    static bool opensInClient(std::string_view address);
    // True when the address opens in the client and its host is the host of the configured web
    // root (compared without case): only such pages get the sign-in ticket.
    static bool isOnWebHost(std::string_view address);
    // The host of an http or https address, lower case, without user information or port; ""
    // when there is none.
    static std::string host(std::string_view address);
};
