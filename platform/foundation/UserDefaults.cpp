#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <cstdlib>

namespace fnd {

namespace {

const Value* lookUp(const Value& values, std::string_view key)
{
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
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
    std::lock_guard lock(mutex_);
    loaded_ = false;
    values_ = Value::object();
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
    values_ = Value::object();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, error)))
        return;
    // A file that does not read as a dictionary, or a folder in its place, is kept aside: the
    // store starts empty, and later saves can reach the file again.
    if (std::filesystem::is_regular_file(file_, error)) {
        if (auto bytes = FileManager::defaultManager().contents(file_)) {
            if (auto read = readPropertyList(*bytes); read && read->is_object()) {
                values_ = std::move(*read);
                return;
            }
        }
    }
    setAsideDamaged(file_, "user defaults");
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (const Value* value = lookUp(values_, key))
        return *value;
    return std::nullopt;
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
    if (slot == value)
        return;
    slot = std::move(value);
    dirty_ = true;
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (values_.erase(std::string(key)) > 0)
        dirty_ = true;
}

std::string UserDefaults::stringForKey(std::string_view key) const
{
    return optionalStringForKey(key).value_or(std::string());
}

std::optional<std::string> UserDefaults::optionalStringForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(values_, key);
    return value ? textOf(*value) : std::nullopt;
}

long long UserDefaults::integerForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(values_, key);
    return value ? intValue(*value) : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(values_, key);
    return value ? doubleValue(*value) : 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(values_, key);
    return value && boolValue(*value);
}

std::optional<Bytes> UserDefaults::dataForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(values_, key);
    if (!value || !isData(*value))
        return std::nullopt;
    return dataBytes(*value);
}

Value UserDefaults::arrayForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(values_, key);
    return (value && value->is_array()) ? *value : Value();
}

Value UserDefaults::dictionaryForKey(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value* value = lookUp(values_, key);
    return (value && value->is_object() && !isDate(*value)) ? *value : Value();
}

void UserDefaults::setString(std::string_view key, std::string_view value) { setObject(key, Value(std::string(value))); }
void UserDefaults::setInteger(std::string_view key, long long value) { setObject(key, Value(value)); }
void UserDefaults::setDouble(std::string_view key, double value) { setObject(key, Value(value)); }
void UserDefaults::setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
void UserDefaults::setData(std::string_view key, Bytes value) { setObject(key, makeData(std::move(value))); }

bool UserDefaults::synchronize()
{
    if (!isMainThread())
        return write(false, FileManager::Flush::Now);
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
    // The end of a turn: the flush follows on a worker, off the main thread. A turn that
    // changed nothing leaves the file as it is.
    write(true, FileManager::Flush::Later);
}

bool UserDefaults::synchronizeIfDirty()
{
    return write(true, FileManager::Flush::Now);
}

bool UserDefaults::write(bool onlyIfDirty, FileManager::Flush flush)
{
    std::lock_guard writeLock(writeMutex_);
    Value snapshot;
    std::filesystem::path file;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (onlyIfDirty && !dirty_)
            return true;
        loadIfNeeded();
        snapshot = values_;
        file = file_;
        generation = generation_;
        dirty_ = false;
    }
    Bytes bytes = writePropertyList(snapshot, PlistFormat::Binary);
    auto& files = FileManager::defaultManager();
    // Preferences is remade if it went missing, but a sandbox that is gone as a whole (a test's
    // folder, removed before the exit flush) is not brought back.
    auto folder = file.parent_path();
    bool written = !bytes.empty() && (files.isDirectory(folder) || files.createDirectory(folder, false))
        && files.writeAtomically(file, bytes, flush);
    if (!written) {
        std::lock_guard lock(mutex_);
        if (generation == generation_)
            dirty_ = true;
    }
    return written;
}

Value UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return values_;
}

std::filesystem::path UserDefaults::filePath() const
{
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return file_;
}

} // namespace fnd
