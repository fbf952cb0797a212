#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The page-view log's file: one entry a line, each line the JSON string of the entry's text,
// appended as entries come, so that adding one costs the same whatever the log holds. A log
// written whole as {"logs": [entry texts]} is read too and rewritten in lines on first use.
// Past `maximumEntries` the oldest entries go first. A file that is neither is set aside as
// "log-unreadable-<n>.txt" beside it and the log starts afresh; a last line cut short by a
// crash is dropped. The file is read a line at a time: going through the log holds one entry,
// not all of them.
//
// Not thread-safe: one thread (the manager's queue) uses a log.
class PageViewLog {
public:
    static constexpr std::size_t kMaximumEntries = 10000;

    explicit PageViewLog(std::filesystem::path file, std::size_t maximumEntries = kMaximumEntries);

    const std::filesystem::path& file() const { return file_; }
    void append(const std::string& entryText);
    // Calls `each` with every entry, oldest first; at most maximumEntries. Returns how many.
    std::size_t forEachEntry(const std::function<void(const fnd::Value& entry)>& each);
    // The entries, oldest first; at most maximumEntries.
    std::vector<fnd::Value> entries();

    // Entries taken from the log (for an upload), their texts kept end to end in one block
    // rather than a value each.
    class Taken {
    public:
        // Only an entry text can match a stored entry: other values are not kept.
        void add(const fnd::Value& entry);
        void reserve(std::size_t bytes) { texts_.reserve(bytes); }
        std::size_t size() const { return ends_.size(); }
        std::string_view text(std::size_t index) const;

    private:
        std::string texts_;
        std::vector<std::size_t> ends_;
    };
    // Removes one stored entry equal to each of `sent`, keeping every other.
    void removeEntries(const Taken& sent);
    void removeEntries(const std::vector<fnd::Value>& sent);
    // The file as it was written: any change made behind the log's back is found by this.
    struct Stamp {
        std::uintmax_t inode = 0;
        std::uintmax_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

private:
    // Reads the file when someone else changed it since the log last did.
    void loadIfChanged();
    // Reads the file, calling `each` (when set) with every entry kept: converts the whole
    // format to lines, sets an unreadable file aside, drops a cut last line and the entries
    // past the maximum.
    void read(const std::function<void(const fnd::Value& entry)>& each);
    void rewrite(const std::vector<fnd::Value>& entries);
    void setAside();
    std::optional<Stamp> stamp() const;

    std::filesystem::path file_;
    std::size_t maximumEntries_;
    // What the file held when the log last wrote or read it.
    std::optional<Stamp> known_;
    std::size_t count_ = 0;
};
