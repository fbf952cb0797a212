#pragma once

#include "platform/foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The application package: a folder of resources with an "Info.plist" information
// dictionary. Thread-safe.
class Bundle {
public:
    // Until set, the folder "resources" beside the running executable.
    static Bundle& main();
    static void setMainPath(const std::filesystem::path& path);

    std::filesystem::path path() const;
    // The resource "name.type" (or "name" when `type` is empty) directly in the package, else
    // the first one found in its subfolders in name order. Nothing for a name that would leave
    // the package. The package's folders are indexed once and looked at again only when one of
    // them changes.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;
    // Moves whenever a file or folder of the package is added, removed, renamed, written or
    // touched, and when the path is set, so what was read of the package at one value still
    // holds while the value stays. Nothing where the package cannot be watched: then only the
    // files themselves can tell.
    std::optional<std::uint64_t> resourcesVersion() const;
    // A resource found as pathForResource finds it, with the resourcesVersion its file was
    // found at: one look at the package for both.
    struct Resource {
        // Shared with the package's index: a path is costly to copy.
        std::shared_ptr<const std::filesystem::path> path;
        std::optional<std::uint64_t> version;
    };
    std::optional<Resource> resource(std::string_view name, std::string_view type) const;
    // An empty dictionary when "Info.plist" is missing or unreadable. The reference stays valid
    // until the next setMainPath.
    const Value& infoDictionary() const;
    // The entry as text ("" when absent).
    std::string objectForInfoDictionaryKey(std::string_view key) const;
    std::string bundleIdentifier() const;
    // Counts the packages set: what was read of the information dictionary holds until this
    // moves. It moves after the new path is in place.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

private:
    Bundle() = default;
    struct ResourceIndex;
    void reset(std::filesystem::path path);
    std::shared_ptr<const Value> info() const;
    // REQUIRES: mutex_ held.
    const ResourceIndex& currentIndex() const;

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    mutable std::shared_ptr<const Value> info_;
    mutable std::shared_ptr<ResourceIndex> index_;
    // Counts paths set and changes seen; see resourcesVersion.
    mutable std::uint64_t version_ = 0;
    std::atomic<std::uint64_t> generation_ { 0 };
};

} // namespace fnd
