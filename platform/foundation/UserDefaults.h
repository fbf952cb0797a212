#pragma once

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnd {

// The standard store of settings: a binary property list at
// Library/Preferences/<bundle identifier>.plist ("jobclient.plist" when the package names no
// usable identifier), read on first use. A change is visible at once and reaches the file at
// the next synchronize, or when the process exits normally. Safe from any thread.
class UserDefaults {
public:
    static UserDefaults& standard();
    // Forgets the store without writing it (as a crash would); the next call on the standard
    // store reads the file of the current sandbox again. References to it stay valid.
    static void resetStandard();
    // What process exit runs: synchronizes the standard store if it has unwritten changes.
    static void synchronizeStandardAtExit();

    std::optional<Value> objectForKey(std::string_view key) const;
    // The stored value itself, read in place: it never changes (a save puts a new one in its
    // stead), so a holder may read it on any thread for as long as it keeps it. Null when absent.
    std::shared_ptr<const Value> sharedObjectForKey(std::string_view key) const;
    // A null value removes the key. REQUIRES: a property-list value (no null inside).
    void setObject(std::string_view key, Value value);
    void removeObjectForKey(std::string_view key);

    // A text as it is, a number as its decimal text, a boolean as "1" or "0"; "" (or nothing)
    // for anything else.
    std::string stringForKey(std::string_view key) const;
    std::optional<std::string> optionalStringForKey(std::string_view key) const;
    // 0, 0.0 and false when absent; a text counts by its leading number.
    long long integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    std::optional<Bytes> dataForKey(std::string_view key) const;
    // Null when absent or of another kind.
    Value arrayForKey(std::string_view key) const;
    Value dictionaryForKey(std::string_view key) const;

    void setString(std::string_view key, std::string_view value);
    void setInteger(std::string_view key, long long value);
    void setDouble(std::string_view key, double value);
    void setBool(std::string_view key, bool value);
    void setData(std::string_view key, Bytes value);

    // Writes the whole store to a temporary file and renames it over the store's file. On the
    // main thread the write waits for the end of the current run-loop turn, so that the saves of
    // one turn reach the file once; the turn's values are then encoded and written on a worker
    // queue, and true means it is scheduled. Elsewhere it writes at once. False when the file
    // could not be written; the changes then stay pending.
    bool synchronize();
    Value dictionaryRepresentation() const;
    std::filesystem::path filePath() const;

private:
    using Entry = std::shared_ptr<const Value>;
    using Snapshot = std::vector<std::pair<std::string, Entry>>;
    struct PendingWrite {
        Snapshot values;
        std::filesystem::path file;
        std::uint64_t generation = 0;
        std::uint64_t sequence = 0;
    };

    UserDefaults() = default;
    // REQUIRES: mutex_ held.
    void loadIfNeeded() const;
    // REQUIRES: mutex_ held.
    const Value* lookUp(std::string_view key) const;
    void reset();
    bool synchronizeIfDirty();
    // The write that the main thread's synchronize calls of a turn asked for.
    void writeRequested();
    // The store as it is now, or nothing when `onlyIfDirty` and nothing changed.
    std::optional<PendingWrite> takeSnapshot(bool onlyIfDirty);
    bool write(const PendingWrite& pending, FileManager::Flush flush);

    mutable std::mutex mutex_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, Entry, std::less<>> values_;
    mutable std::filesystem::path file_;
    bool dirty_ = false;
    bool writeRequested_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t snapshots_ = 0;
    // Serialises writers; a snapshot older than the last one written is dropped, so the file
    // never goes back to an earlier state.
    std::mutex writeMutex_;
    std::uint64_t lastWritten_ = 0;
};

} // namespace fnd
