#pragma once

#include <cstdint>

namespace web {

// The word between the client and a page program it started as a zygote (--zygote): the program
// loads its libraries and finds its fonts once, then forks a page process for each request. Over
// a SOCK_SEQPACKET socket pair: the zygote sends kZygoteReady once it is prepared; then each
// request carries the page's channel and, when it has one, its frame (SCM_RIGHTS), and is answered
// by the page process's pid, or by -errno when none could be made.
struct ZygoteRequest {
    static constexpr std::uint32_t kMagic = 0x7a79676f;
    std::uint32_t magic = kMagic;
    std::int32_t hasFrame = 0;
};
constexpr std::int32_t kZygoteReady = 0;

} // namespace web
