#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <cstdlib>

namespace fnd {

namespace {

// Encodes and writes the saves of main-thread turns, in the order of the turns. Never
// destroyed: the exit drain and late callers find it.
DispatchQueue& writer()
{
    static auto* queue = new std::shared_ptr<DispatchQueue>(DispatchQueue::createSerial("UserDefaults"));
    return **queue;
}

std::optional<std::string> textOf(const Value& value)
{
    if (value.is_string() || value.is_number() || value.is_boolean())
        return stringValue(value);
    return std::nullopt;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    // Never destroyed, so that the exit hook and late callers always find it.
    static UserDefaults* store = [] {
        auto* made = new UserDefaults;
        std::atexit(&UserDefaults::synchronizeStandardAtExit);
        return made;
    }();
    return *store;
}

void UserDefaults::resetStandard()
{
    standard().reset();
}

void UserDefaults::synchronizeStandardAtExit()
{
    standard().synchronizeIfDirty();
}

void UserDefaults::reset()
{
    // The writes of turns already ended land first, as they would before a crash that follows.
    if (!writer().isCurrent())
        writer().sync([] {});
    std::lock_guard lock(mutex_);
    loaded_ = false;
    values_.clear();
    file_.clear();
    dirty_ = false;
    writeRequested_ = false;
    ++generation_;
}

void UserDefaults::loadIfNeeded() const
{
    if (loaded_)
        return;
    loaded_ = true;
    auto name = Bundle::main().bundleIdentifier() + ".plist";
    auto preferences = Sandbox::preferences();
    // The identifier comes from a file in the package: it may only name a file in Preferences.
    auto file = childPath(preferences, name);
    file_ = (file && name != ".plist") ? *file : preferences / "jobclient.plist";
    values_.clear();
    // What a process killed as it wrote the store left: read once a sandbox's store is first
    // read, as the client starts.
    FileManager::defaultManager().removeAtomicWriteLeftovers(file_);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, error)))
        return;
    // A file that does not read as a dictionary, or a folder in its place, is kept aside: the
    // store starts empty, and later saves can reach the file again.
    if (std::filesystem::is_regular_file(file_, error)) {
        if (auto bytes = FileManager::defaultManager().contents(file_)) {
            if (auto read = readPropertyList(*bytes); read && read->is_object()) {
                for (auto& [key, value] : read->items())
                    values_.emplace(key, std::make_shared<const Value>(std::move(value)));
                return;
            }
        }
    }
    setAsideDamaged(file_, "user defaults");
}

const Value* UserDefaults::lookUp(std::string_view key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : it->second.get();
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const
{
    auto value = sharedObjectForKey(key);
    if (!value)
        return std::nullopt;
    return *value;
}

std::shared_ptr<const Value> UserDefaults::sharedObjectForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : it->second;
}

void UserDefaults::setObject(std::string_view key, Value value)
{
    if (value.is_null()) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    // Saving the same value again is common (whole lists stored at every save): it must not
    // cost a rewrite of the file.
    auto& slot = values_[std::string(key)];
    if (slot && *slot == value)
        return;
    slot = std::make_shared<const Value>(std::move(value));
    dirty_ = true;
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
        dirty_ = true;
    }
}

std::string UserDefaults::stringForKey(std::string_view key) const
{
    return optionalStringForKey(key).value_or(std::string());
}

std::optional<std::string> UserDefaults::optionalStringForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(key);
    return value ? textOf(*value) : std::nullopt;
}

long long UserDefaults::integerForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(key);
    return value ? intValue(*value) : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(key);
    return value ? doubleValue(*value) : 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(key);
    return value && boolValue(*value);
}

std::optional<Bytes> UserDefaults::dataForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(key);
    if (!value || !isData(*value))
        return std::nullopt;
    return dataBytes(*value);
}

Value UserDefaults::arrayForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(key);
    return (value && value->is_array()) ? *value : Value();
}

Value UserDefaults::dictionaryForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(key);
    return (value && value->is_object() && !isDate(*value)) ? *value : Value();
}

void UserDefaults::setString(std::string_view key, std::string_view value) { setObject(key, Value(std::string(value))); }
void UserDefaults::setInteger(std::string_view key, long long value) { setObject(key, Value(value)); }
void UserDefaults::setDouble(std::string_view key, double value) { setObject(key, Value(value)); }
void UserDefaults::setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
void UserDefaults::setData(std::string_view key, Bytes value) { setObject(key, makeData(std::move(value))); }

bool UserDefaults::synchronize()
{
    if (!isMainThread()) {
        auto pending = takeSnapshot(false);
        return pending && write(*pending, FileManager::Flush::Now);
    }
    {
        std::lock_guard lock(mutex_);
        writeRequested_ = true;
    }
    // Each call posts its own task: the first to run writes, the rest find nothing asked. A
    // loop that was emptied before it ran leaves the changes dirty for the next call or exit.
    RunLoop::main().post([] { standard().writeRequested(); });
    return true;
}

void UserDefaults::writeRequested()
{
    {
        std::lock_guard lock(mutex_);
        if (!writeRequested_)
            return;
        writeRequested_ = false;
    }
    // The end of a turn: its values are taken as they are (shared, not copied), and encoding
    // and writing follow on the writer, off the main thread. A turn that changed nothing leaves
    // the file as it is.
    auto pending = takeSnapshot(true);
    if (!pending)
        return;
    writer().async([this, pending = std::make_shared<PendingWrite>(std::move(*pending))] {
        write(*pending, FileManager::Flush::Later);
    });
}

bool UserDefaults::synchronizeIfDirty()
{
    auto pending = takeSnapshot(true);
    return !pending || write(*pending, FileManager::Flush::Now);
}

std::optional<UserDefaults::PendingWrite> UserDefaults::takeSnapshot(bool onlyIfDirty)
{
    std::lock_guard lock(mutex_);
    if (onlyIfDirty && !dirty_)
        return std::nullopt;
    loadIfNeeded();
    PendingWrite pending;
    pending.values.assign(values_.begin(), values_.end());
    pending.file = file_;
    pending.generation = generation_;
    pending.sequence = ++snapshots_;
    dirty_ = false;
    return pending;
}

bool UserDefaults::write(const PendingWrite& pending, FileManager::Flush flush)
{
    std::lock_guard writeLock(writeMutex_);
    if (pending.sequence < lastWritten_)
        return true;
    std::vector<std::pair<std::string, const Value*>> members;
    members.reserve(pending.values.size());
    for (const auto& [key, value] : pending.values)
        members.emplace_back(key, value.get());
    Bytes bytes = writePropertyListDictionary(members, PlistFormat::Binary);
    auto& files = FileManager::defaultManager();
    // Preferences is remade if it went missing, but a sandbox that is gone as a whole (a test's
    // folder, removed before the exit flush) is not brought back.
    auto folder = pending.file.parent_path();
    bool written = !bytes.empty() && (files.isDirectory(folder) || files.createDirectory(folder, false))
        && files.writeAtomically(pending.file, bytes, flush);
    if (written) {
        lastWritten_ = pending.sequence;
    } else {
        std::lock_guard lock(mutex_);
        if (pending.generation == generation_)
            dirty_ = true;
    }
    return written;
}

Value UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    Value all = Value::object();
    for (const auto& [key, value] : values_)
        all[key] = *value;
    return all;
}

std::filesystem::path UserDefaults::filePath() const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return file_;
}

} // namespace fnd
