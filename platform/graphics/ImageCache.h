#pragma once

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace gfx {

// Decoded pictures of files that are shown again and again (the package's named pictures), kept
// as the platform's named-image cache keeps them. An entry serves while its file is the same
// file (inode, size and modification time); past the budget the least recently used go first;
// a memory warning empties the cache. Thread-safe.
class ImageCache {
public:
    static constexpr std::size_t kBudgetBytes = std::size_t{32} << 20;

    static ImageCache& shared();

    // The picture of the file, decoded once; nothing when the file cannot be read or decoded.
    std::optional<Image> imageFromFile(const std::filesystem::path& path);
    // The same for a file of the package, found at `version` (fnd::Bundle::resourcesVersion):
    // a picture checked against its file at that version is served without looking again.
    std::optional<Image> imageFromPackageFile(const std::filesystem::path& path, std::uint64_t version);
    void clear();
    std::size_t count() const;

private:
    struct FileStamp {
        std::uintmax_t inode = 0;
        std::uintmax_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct Entry {
        std::filesystem::path path;
        FileStamp stamp;
        // The package version the stamp was last found current at; nothing outside the package.
        std::optional<std::uint64_t> packageVersion;
        Image image;
        std::size_t bytes;
    };
    using Entries = std::list<Entry>;

    std::optional<Image> lookUp(const std::filesystem::path& path, std::optional<std::uint64_t> packageVersion);
    void evictPastBudget();

    mutable std::mutex mutex_;
    // Most recently used first.
    Entries entries_;
    std::unordered_map<std::string, Entries::iterator> byPath_;
    std::size_t bytes_ = 0;
};

} // namespace gfx
