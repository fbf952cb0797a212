#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace fnd {

// The application's folders under one root: Documents, Library (with Preferences and Caches)
// and tmp. Until a root is set, the root is "~/.jobclient" (or a folder in the system's
// temporary folder when HOME is unset). Thread-safe.
class Sandbox {
public:
    // Creates the four folders under `root` (and `root` itself) when they are missing. A root
    // that did not exist or was empty is marked as a sandbox (a small file, kMarkerName).
    static void setRoot(const std::filesystem::path& root);
    // True when `root` holds the mark of a sandbox made by setRoot: a plain file of this user's
    // (not a link) holding the heading and `root`'s own path, nothing else.
    static bool isMarked(const std::filesystem::path& root);
    // What stands at the mark's place: nothing, a valid mark, or something else (a link, a
    // folder, a file of another user's or of other text, a heading alone).
    enum class Mark { None, Valid, Invalid };
    static Mark markOf(const std::filesystem::path& root);
    static constexpr const char* kMarkerName = ".jobclient-sandbox";

    // Nothing when the root and its four folders are folders this process may write in; else
    // the first that is not, and why. Nothing is written to find out.
    struct Unwritable {
        std::filesystem::path folder;
        std::string reason;
    };
    static std::optional<Unwritable> unwritable();

    // Counts the roots set: a caller that keeps something per sandbox compares this instead of
    // building paths. It moves after the new root is in place.
    static std::uint64_t generation();

    static std::filesystem::path root();
    static std::filesystem::path documents();
    static std::filesystem::path library();
    static std::filesystem::path preferences();
    static std::filesystem::path caches();
    static std::filesystem::path tmp();
};

} // namespace fnd
