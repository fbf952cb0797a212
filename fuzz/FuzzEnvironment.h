#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What every fuzz target shares: a process-wide sandbox and application package of its own, a
// virtual clock (delays take no real time), and the bytes of one input as texts.
namespace fuzzing {

// Sets up the sandbox, the package (service root on a closed loopback port, web root
// kWebRoot) and the virtual clock once; later calls do nothing.
void prepareEnvironment();
inline constexpr const char* kWebRoot = "https://m.fuzz.example";

std::filesystem::path sandboxRoot();

// Runs the main loop's due tasks, then moves the virtual clock by `seconds` and runs again.
void settle(double seconds = 0);

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input split at its first NUL byte: two texts a target needs separately.
struct TwoTexts {
    std::string_view first;
    std::string_view second;
};
TwoTexts splitAtNul(std::string_view input);

// Stops the process with a report: a property of the reader that must hold did not.
[[noreturn]] void fail(const char* property);
inline void require(bool holds, const char* property)
{
    if (!holds)
        fail(property);
}

// require(a == b) that shows both values when they differ.
void requireEqual(const nlohmann::ordered_json& first, const nlohmann::ordered_json& second, const char* property);

} // namespace fuzzing
