// The user-defaults file as found on disk: read whole, every key read by every getter, then
// written and read again equal.
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

// Plants the input as the defaults file, reads it through the shared object, then writes it out
// and compares the two readings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    auto& defaults = fnd::UserDefaults::standard();
    auto file = defaults.filePath();
    fnd::FileManager::defaultManager().writeAtomically(file, fnd::Bytes(data, data + size));
    // The reset makes the next read come from the planted file instead of values held before. The
    // reference taken above stays in use after it.
    fnd::UserDefaults::resetStandard();

    auto stored = defaults.dictionaryRepresentation();
    for (const auto& [key, value] : stored.items()) {
        (void)defaults.stringForKey(key);
        (void)defaults.optionalStringForKey(key);
        (void)defaults.integerForKey(key);
        (void)defaults.doubleForKey(key);
        (void)defaults.boolForKey(key);
        (void)defaults.dataForKey(key);
        (void)defaults.arrayForKey(key);
        (void)defaults.dictionaryForKey(key);
    }
    // Setting a key gives synchronize a change to write, and the key's presence after the reset
    // shows that the write reached the file.
    defaults.setString("fuzz.mark", "1");
    defaults.synchronize();
    fuzzing::settle();
    fnd::UserDefaults::resetStandard();
    auto reread = defaults.dictionaryRepresentation();
    fuzzing::require(reread.contains("fuzz.mark"), "a synchronized key is in the file");
    reread.erase("fuzz.mark");
    // The input may hold this key itself, with a value now overwritten, so it is left out on both
    // sides.
    stored.erase("fuzz.mark");
    fuzzing::require(reread == stored, "the defaults written read back equal");
    std::error_code ignored;
    // Removing the file and resetting keeps this input's values out of the next run.
    std::filesystem::remove(file, ignored);
    fnd::UserDefaults::resetStandard();
    return 0;
}
