#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Files and folders. Every call is thread-safe and reports failure as false or nothing;
// none throws.
class FileManager {
public:
    static FileManager& defaultManager();

    bool fileExists(const std::filesystem::path& path);
    bool isDirectory(const std::filesystem::path& path);
    // Without `intermediates` the parent must exist and the folder must not; with it, an
    // existing folder counts as success.
    bool createDirectory(const std::filesystem::path& path, bool intermediates);
    // Files or whole folders. False when `to` already exists or `from` does not.
    bool copyItem(const std::filesystem::path& from, const std::filesystem::path& to);
    bool moveItem(const std::filesystem::path& from, const std::filesystem::path& to);
    // A file or a whole folder. False when nothing was there.
    bool removeItem(const std::filesystem::path& path);

    std::optional<Bytes> contents(const std::filesystem::path& path);
    std::optional<std::string> textContents(const std::filesystem::path& path);
    // Writes a temporary file in the same folder, flushes it to disk and renames it over
    // `path`: a reader sees the old file or the new one, never a part. The folder must exist.
    // The file is readable by its owner only, as files in an application's sandbox are.
    bool writeAtomically(const std::filesystem::path& path, const Bytes& bytes);
    bool writeTextAtomically(const std::filesystem::path& path, std::string_view text);
    std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);
    // Names of the entries, sorted; empty when `path` is no folder.
    std::vector<std::string> contentsOfDirectory(const std::filesystem::path& path);
};

// `folder / name` for a name that names an entry directly inside `folder`; nothing for an
// empty, absolute, "." or ".." name, or one holding a separator or a NUL. Use it for every
// name that comes from outside.
std::optional<std::filesystem::path> childPath(const std::filesystem::path& folder, std::string_view name);

} // namespace fnd
