/*
 * Loads a whole regular file into memory, giving nullopt when a check or the read fails.
 */
#include "platform/graphics/internal/FileBytes.h"

#include <fstream>

namespace gfx::internal {

namespace {

// 256 MiB; a file of exactly this size is still accepted.
constexpr std::uintmax_t maxFileBytes = std::uintmax_t{256} << 20;

} // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > maxFileBytes)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and yields an empty vector, not nullopt; a file that shrank
    // after file_size() fails here.
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

} // namespace gfx::internal
