// The rule for addresses from outside: which open in the client and which count as the web
// host's own. Any address and any root, NUL between them.
#include "fuzz/FuzzEnvironment.h"
#include "home/OutsideAddress.h"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    auto [address, root] = fuzzing::splitAtNul(fuzzing::text(data, size));
    auto host = OutsideAddress::host(address);
    for (char c : host) {
        fuzzing::require(!std::isupper(static_cast<unsigned char>(c)), "a host is lower case");
        fuzzing::require(c != '@' && c != '/', "a host has no user information and no path");
    }
    if (OutsideAddress::opensInClient(address))
        fuzzing::require(!host.empty(), "an address that opens has a host");
    if (OutsideAddress::isOnWebHost(address))
        fuzzing::require(OutsideAddress::opensInClient(address) && host == "m.fuzz.example",
                         "only the web host's own pages are on the web host");
    bool same = OutsideAddress::isSameOrigin(address, root);
    fuzzing::require(same == OutsideAddress::isSameOrigin(root, address), "the same origin is the same both ways");
    if (same)
        fuzzing::require(host == OutsideAddress::host(root) && !host.empty(), "the same origin has the same host");
    return 0;
}
