// The page-view log's file as found on disk: read, appended to and trimmed without losing the
// entries it could read.
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/FileManager.h"
#include "store/PageViewLog.h"

#include <algorithm>

// Plants the input as the log file, then works through the log's life on it: open, append, remove,
// reopen.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    const auto folder = fuzzing::sandboxRoot() / "pagelog";
    std::error_code ignored;
    // Each input starts from an empty folder, so no entry of an earlier run can reach the checks
    // below.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const auto file = folder / "log.txt";
    fnd::FileManager::defaultManager().writeAtomically(file, fnd::Bytes(data, data + size));

    constexpr std::size_t kMaximum = 64;
    PageViewLog log(file, kMaximum);
    auto found = log.entries();
    fuzzing::require(found.size() <= kMaximum, "a log keeps at most its maximum");
    log.append("fuzz|entry");
    auto grown = log.entries();
    fuzzing::require(!grown.empty() && grown.back() == "fuzz|entry", "an appended entry comes last");
    // With 10 entries found an append must give 11; with 64 found, min(65, 64) is 64, so a full
    // log must drop an entry to take the new one.
    fuzzing::require(grown.size() == std::min(found.size() + 1, kMaximum), "an append adds one entry");
    log.removeEntries({fnd::Value("fuzz|entry")});
    auto trimmed = log.entries();
    // The input may already hold the same text, and even then one removal may take only one copy.
    fuzzing::require(trimmed.size() + 1 == grown.size(), "a sent entry is removed once");

    PageViewLog reopened(file, kMaximum);
    fuzzing::require(reopened.entries() == trimmed, "the log reads back as it was written");
    return 0;
}
