#pragma once

// Internal to platform/graphics.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace gfx::internal {

// The whole file; nothing when it cannot be read or is larger than a picture can sensibly be.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path);

} // namespace gfx::internal
