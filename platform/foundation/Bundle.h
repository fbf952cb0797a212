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

    mutable std::mutex mutex_;
    std::filesystem::path path_;
    mutable std::shared_ptr<const Value> info_;
    mutable std::shared_ptr<const ResourceIndex> index_;
    std::atomic<std::uint64_t> generation_ { 0 };
};

} // namespace fnd
