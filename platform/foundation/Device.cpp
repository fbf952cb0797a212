/*
 * Answers questions about the device from one process-wide object. Some answers are fixed names,
 * one comes from the kernel, and the rest are settable values read and written under a single
 * mutex. The vendor identifier is looked up in memory first, then in the sandbox's file, and is
 * made anew only when neither holds a usable one. It is tied to the sandbox generation and file
 * path, so a change of root leads to a fresh lookup.
 */
#include "platform/foundation/Device.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/utsname.h>

namespace fnd {

namespace {

// Accepts upper-case digits only, the form makeUuid writes. Lower-case letters or a trailing
// newline make the text invalid.
bool isUuidText(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// A version 4 (random) UUID.
std::string makeUuid()
{
    std::random_device source;
    unsigned char bytes[16];
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(source() & 0xFF);
    // Sets the version and variant bits, so the third group starts with 4 and the fourth with 8,
    // 9, A or B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 digits, 4 dashes and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

} // namespace

Device& Device::current()
{
    // Allocated and not deleted, so it can still be used while the process exits.
    static auto* device = new Device;
    return *device;
}

std::string Device::identifierForVendor()
{
    // Read before the root, so that a root set meanwhile is seen at the next call.
    const auto generation = Sandbox::generation();
    std::lock_guard lock(mutex_);
    // Every request asks: until a root is set again, the path need not be built.
    if (generation == identifierGeneration_ && !identifier_.empty())
        return identifier_;
    // Recorded even if the path turns out unchanged, so that the next call can return early.
    identifierGeneration_ = generation;
    // Kept per sandbox: a new root is a new install.
    auto file = Sandbox::library() / "identifierForVendor";
    if (file.string() == identifierFile_ && !identifier_.empty())
        return identifier_;
    auto& files = FileManager::defaultManager();
    auto stored = files.textContents(file);
    // A missing or malformed file is treated alike: a new identifier is made and written.
    if (stored && isUuidText(*stored)) {
        identifier_ = *stored;
    } else {
        identifier_ = makeUuid();
        // The folder must exist before the file can be written into it.
        files.createDirectory(file.parent_path(), true);
        // Written once per install; its flush need not hold up the first request.
        files.writeTextAtomically(file, identifier_, FileManager::Flush::Later);
    }
    identifierFile_ = file.string();
    return identifier_;
}

std::string Device::machineName()
{
    struct utsname names {};
    // On failure the name is empty.
    if (::uname(&names) != 0)
        return std::string();
    return names.machine;
}

std::string Device::systemName()
{
    return "iOS";
}

std::string Device::systemVersion()
{
    std::lock_guard lock(mutex_);
    return systemVersion_;
}

void Device::setSystemVersion(std::string version)
{
    std::lock_guard lock(mutex_);
    systemVersion_ = std::move(version);
}

double Device::systemVersionNumber()
{
    // systemVersion() takes the mutex itself, and std::mutex is not recursive, so this method must
    // not hold it here.
    auto version = systemVersion();
    // strtod would also take hexadecimal, infinities and exponents; a version has none.
    std::size_t end = 0;
    while (end < version.size() && version[end] == ' ')
        ++end;
    std::size_t start = end;
    bool point = false;
    // Stops at the second point: "7.1.2" leaves "7.1".
    while (end < version.size() && ((version[end] >= '0' && version[end] <= '9') || (version[end] == '.' && !point))) {
        point = point || version[end] == '.';
        ++end;
    }
    if (end == start)
        return 0;
    return std::strtod(version.substr(start, end - start).c_str(), nullptr);
}

std::string Device::model()
{
    return "iPhone";
}

std::string Device::localizedModel()
{
    return model();
}

Device::ScreenSize Device::screenSize()
{
    std::lock_guard lock(mutex_);
    return screenSize_;
}

void Device::setScreenSize(double width, double height)
{
    std::lock_guard lock(mutex_);
    screenSize_ = ScreenSize { width, height };
}

double Device::screenScale()
{
    std::lock_guard lock(mutex_);
    return screenScale_;
}

void Device::setScreenScale(double scale)
{
    std::lock_guard lock(mutex_);
    screenScale_ = scale;
}

Device::Orientation Device::orientation()
{
    std::lock_guard lock(mutex_);
    return orientation_;
}

void Device::setOrientation(Orientation orientation)
{
    std::lock_guard lock(mutex_);
    orientation_ = orientation;
}

void Device::reset()
{
    // A fresh object supplies the defaults, so they are written only in the member initialisers.
    const Device defaults;
    std::lock_guard lock(mutex_);
    systemVersion_ = defaults.systemVersion_;
    screenSize_ = defaults.screenSize_;
    screenScale_ = defaults.screenScale_;
    orientation_ = defaults.orientation_;
}

} // namespace fnd
