#pragma once

#include "platform/foundation/Value.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace foundation_testing {

// The bounds of the client's end of a page channel (web::PageChannel::Limits::fromPage()), which
// reads CBOR from an untrusted process.
inline fnd::CborBounds pageBounds()
{
    return {std::size_t{2} << 20, std::size_t{64} << 20, 512};
}

struct HostileCbor {
    std::string name;
    fnd::Bytes bytes;
};

inline fnd::Bytes cborBytes(std::initializer_list<std::uint8_t> bytes)
{
    return fnd::Bytes(bytes);
}

// `count` copies of `item` after `head`, then `tail`. Copied in doubling runs: the tests are
// built without optimisation, and some of these are a hundred megabytes.
inline fnd::Bytes repeated(fnd::Bytes head, const fnd::Bytes& item, std::size_t count, const fnd::Bytes& tail = {})
{
    const std::size_t start = head.size();
    const std::size_t length = item.size() * count;
    head.resize(start + length + tail.size());
    std::uint8_t* const run = head.data() + start;
    if (length > 0) {
        std::memcpy(run, item.data(), item.size());
        for (std::size_t done = item.size(); done < length; done *= 2)
            std::memcpy(run + done, run, std::min(done, length - done));
    }
    if (!tail.empty())
        std::memcpy(run + length, tail.data(), tail.size());
    return head;
}

// A definite-length head of `major` (0-7) stating `argument` in four bytes.
inline fnd::Bytes head32(std::uint8_t major, std::uint32_t argument)
{
    return {static_cast<std::uint8_t>(major << 5 | 26), static_cast<std::uint8_t>(argument >> 24),
        static_cast<std::uint8_t>(argument >> 16), static_cast<std::uint8_t>(argument >> 8), static_cast<std::uint8_t>(argument)};
}

// CBOR that a page process may send to make its reader throw, abort, allocate what it states,
// take the square of its length, recurse past its stack or build a value many times its size.
// None is the CBOR of a value within pageBounds(): each reads as nothing, at once.
inline std::vector<HostileCbor> hostileCbor()
{
    // Within a message of the client's bound (16 MB), the floods past its items.
    const std::size_t flood = 15u << 20;
    std::vector<HostileCbor> cases = {
        // Stated lengths past anything: the library threw (408) on the array and the map.
        {"an array of 2^63 elements (the nine bytes)", cborBytes({0x9b, 0x80, 0, 0, 0, 0, 0, 0, 0})},
        {"an array of 2^64 - 1 elements", cborBytes({0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xf6})},
        {"a map of 2^63 members", cborBytes({0xbb, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x61, 0x61, 0xf6})},
        {"a map of 2^64 - 1 members", cborBytes({0xbb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        {"an array of 4 G elements", repeated(head32(4, 0xffffffff), {0xf6}, 1000)},
        {"a text of 2^63 bytes", cborBytes({0x7b, 0x80, 0, 0, 0, 0, 0, 0, 0, 'a'})},
        {"a text of 4 GB", repeated(head32(3, 0xffffffff), {'a'}, 1000)},
        {"data of 2^64 - 1 bytes", cborBytes({0x5b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 1})},
        {"data of 4 GB", repeated(head32(2, 0xffffffff), {1}, 1000)},
        {"a text one byte longer than what follows", cborBytes({0x64, 'a', 'b', 'c'})},
        {"data one byte longer than what follows", cborBytes({0x44, 1, 2, 3})},
        {"a map key of 2^63 bytes", cborBytes({0xa1, 0x7b, 0x80, 0, 0, 0, 0, 0, 0, 0, 'a', 0xf6})},
        {"an array stating more elements than bytes follow", repeated(head32(4, 1000), {0xf6}, 999)},
        {"a map stating more members than bytes follow", repeated(head32(5, 1000), {0x60, 0xf6}, 999)},
        // Indefinite lengths.
        {"a text in parts, a part of 2^63 bytes", cborBytes({0x7f, 0x7b, 0x80, 0, 0, 0, 0, 0, 0, 0, 'a', 0xff})},
        {"a text in parts, one part itself in parts", cborBytes({0x7f, 0x7f, 0x61, 'a', 0xff, 0xff})},
        {"a text in parts nested a million deep", repeated({}, {0x7f}, 1u << 20, repeated({}, {0xff}, 1u << 20))},
        {"data in parts nested a million deep", repeated({}, {0x5f}, 1u << 20, repeated({}, {0xff}, 1u << 20))},
        {"a text in parts, a part of data", cborBytes({0x7f, 0x41, 'a', 0xff})},
        {"data in parts, a part of text", cborBytes({0x5f, 0x61, 'a', 0xff})},
        {"a text in parts, a part that is a number", cborBytes({0x7f, 0x01, 0xff})},
        {"a text in parts without its break", cborBytes({0x7f, 0x61, 'a', 0x61, 'b'})},
        {"a text in parts of a million empty parts, no break", repeated({0x7f}, {0x60}, 1u << 20)},
        {"an array without its break", cborBytes({0x9f, 1, 2})},
        {"a map without its break", cborBytes({0xbf, 0x61, 'a', 1})},
        {"a map in parts, its last key without a value", cborBytes({0xbf, 0x61, 'a', 0xff})},
        {"arrays in parts nested 100,000 deep", repeated({}, {0x9f}, 100000, repeated({}, {0xff}, 100000))},
        {"maps in parts nested 100,000 deep", repeated({}, {0xbf, 0x61, 'k'}, 100000, repeated({0xf6}, {0xff}, 100000))},
        {"a break where a value belongs", cborBytes({0xff})},
        {"a break in an array of stated length", cborBytes({0x82, 1, 0xff})},
        {"a number stated in parts", cborBytes({0x1f})},
        {"a tag stated in parts", cborBytes({0xdf, 1})},
        // Depth.
        {"arrays nested 513 deep", repeated({}, {0x81}, 513, {1})},
        {"maps nested 513 deep", repeated({}, {0xa1, 0x61, 'k'}, 513, {1})},
        {"arrays nested a million deep", repeated({}, {0x81}, 1u << 20, {1})},
        // Floods of one-byte items: the library took 2.3-3.2 GB for 95 MB of them.
        {"15 MB of nulls", repeated({0x9f}, {0xf6}, flood, {0xff})},
        {"15 MB of empty arrays", repeated({0x9f}, {0x80}, flood, {0xff})},
        {"15 MB of empty maps", repeated({0x9f}, {0xa0}, flood, {0xff})},
        {"15 MB of empty texts, stated", repeated(head32(4, flood), {0x60}, flood)},
        {"a map of 1,100,000 keys",
            [] {
                fnd::Bytes out = head32(5, 1100000);
                for (std::uint32_t i = 0; i < 1100000; ++i)
                    out.insert(out.end(), {0x63, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 0xf6});
                return out;
            }()},
        // Within the items, past 64 MB once read: 96 bytes for each two of data.
        {"800,000 data of one byte", repeated(head32(4, 800000), {0x41, 0}, 800000)},
        {"200,000 arrays of four texts of 16 bytes",
            repeated(head32(4, 200000), repeated({0x84}, repeated({0x70}, {'x'}, 16), 4), 200000)},
        // Maps.
        {"a map with a key twice", cborBytes({0xa2, 0x61, 'a', 1, 0x61, 'a', 2})},
        {"a map in parts with a key twice", cborBytes({0xbf, 0x61, 'a', 1, 0x61, 'a', 2, 0xff})},
        {"a map of 20 keys, the last one the first", [] {
             fnd::Bytes out{0xb4};
             for (int i = 0; i < 20; ++i)
                 out.insert(out.end(), {0x62, 'k', static_cast<std::uint8_t>('a' + i % 19), 0xf6});
             return out;
         }()},
        {"a map with a number for a key", cborBytes({0xa1, 1, 2})},
        {"a map with data for a key", cborBytes({0xa1, 0x41, 'a', 2})},
        {"a map with an array for a key", cborBytes({0xa1, 0x80, 2})},
        // What nothing of ours writes.
        {"a tag", cborBytes({0xc1, 0x1a, 0x51, 0x4b, 0x67, 0xb0})},
        {"tagged data", cborBytes({0xd8, 0x40, 0x41, 1})},
        {"tags nested a million deep", repeated({}, {0xc6}, 1u << 20, {1})},
        {"undefined", cborBytes({0xf7})},
        {"a simple value", cborBytes({0xf0})},
        {"a simple value in a byte", cborBytes({0xf8, 0x20})},
        {"a reserved length of a number", cborBytes({0x1c})},
        {"a reserved length of a text", cborBytes({0x7d, 'a'})},
        {"a reserved length of an array", cborBytes({0x9e, 1})},
        {"a reserved length of a float", cborBytes({0xfe, 0, 0})},
        {"a negative integer below -2^63", cborBytes({0x3b, 0x80, 0, 0, 0, 0, 0, 0, 0})},
        {"a negative integer of 2^64", cborBytes({0x3b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        // Cut short, or with more after.
        {"nothing", {}},
        {"a number cut in its length", cborBytes({0x19, 1})},
        {"a double cut short", cborBytes({0xfb, 0x40, 0x09})},
        {"a half float cut short", cborBytes({0xf9, 0x3c})},
        {"an array cut short", cborBytes({0x83, 1, 2})},
        {"a map without its last value", cborBytes({0xa1, 0x61, 'a'})},
        {"an array's count cut short", cborBytes({0x98})},
        {"a value and more", cborBytes({1, 2})},
        {"a map and a break", cborBytes({0xa0, 0xff})},
    };
    return cases;
}

} // namespace foundation_testing
