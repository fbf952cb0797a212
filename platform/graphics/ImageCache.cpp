/*
 * Keeps decoded pictures in a list ordered by last use, with a map from path to list position and
 * a count of their pixel bytes. Both public look-ups run through lookUp, which tries the package
 * version first, then the file's stamp, and decodes only when neither serves. List, map and byte
 * count change together under one mutex, which is not held while a file is decoded.
 */
#include "platform/graphics/ImageCache.h"

#include <sys/stat.h>

namespace gfx {

namespace fs = std::filesystem;

ImageCache& ImageCache::shared()
{
    // Never destroyed: pictures may be asked for while the process exits.
    static ImageCache* cache = new ImageCache;
    return *cache;
}

std::optional<Image> ImageCache::imageFromFile(const fs::path& path)
{
    return lookUp(path, std::nullopt);
}

std::optional<Image> ImageCache::imageFromPackageFile(const fs::path& path, std::uint64_t version)
{
    return lookUp(path, version);
}

std::optional<Image> ImageCache::lookUp(const fs::path& path, std::optional<std::uint64_t> packageVersion)
{
    const std::string& key = path.native();
    if (packageVersion) {
        std::lock_guard lock(mutex_);
        // A version match spares the stat call. An entry last served through imageFromFile holds
        // no version, so it falls through to the stamp check.
        if (auto found = byPath_.find(key); found != byPath_.end() && found->second->packageVersion == packageVersion) {
            entries_.splice(entries_.begin(), entries_, found->second);
            return found->second->image;
        }
    }
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    // The stamp is taken before decoding, so a file replaced in between is kept under its old
    // stamp and decoded again at the next stamp check.
    const FileStamp stamp{static_cast<std::uintmax_t>(status.st_ino), static_cast<std::uintmax_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    {
        std::lock_guard lock(mutex_);
        if (auto found = byPath_.find(key); found != byPath_.end()) {
            Entry& entry = *found->second;
            if (entry.stamp == stamp) {
                entry.packageVersion = packageVersion;
                entries_.splice(entries_.begin(), entries_, found->second);
                return entry.image;
            }
            bytes_ -= entry.bytes;
            entries_.erase(found->second);
            byPath_.erase(found);
        }
    }
    // Decoded outside the lock: other threads' pictures need not wait for this one.
    auto image = Image::fromFile(path);
    if (!image)
        return std::nullopt;
    const std::size_t bytes = image->pixels().size() * sizeof(std::uint32_t);
    std::lock_guard lock(mutex_);
    // Another thread may have stored the same path meanwhile. Left in place, its list entry would
    // lose its map position and its bytes would count twice.
    if (auto raced = byPath_.find(key); raced != byPath_.end()) {
        bytes_ -= raced->second->bytes;
        entries_.erase(raced->second);
        byPath_.erase(raced);
    }
    entries_.push_front(Entry{path, stamp, packageVersion, *image, bytes});
    byPath_[key] = entries_.begin();
    bytes_ += bytes;
    evictPastBudget();
    return image;
}

void ImageCache::evictPastBudget()
{
    // The newest entry stays even when it alone is over the budget.
    while (bytes_ > kBudgetBytes && entries_.size() > 1) {
        const Entry& oldest = entries_.back();
        bytes_ -= oldest.bytes;
        // The map entry goes before pop_back, which ends the entry that holds the path.
        byPath_.erase(oldest.path.string());
        entries_.pop_back();
    }
}

void ImageCache::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
    byPath_.clear();
    bytes_ = 0;
}

std::size_t ImageCache::count() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace gfx
