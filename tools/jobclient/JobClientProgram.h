#pragma once

#include "platform/ui/ApplicationMain.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The `jobclient` program: sets up the sandbox, the device and the outside world from the
// options, starts the sample service for --demo, boots the application through `makeDelegate`
// and runs the commands of the script or standard input. Main thread.
class JobClientProgram {
public:
    // `arguments` without the program's name. Returns the exit status: 0 when the input ran and
    // every expect held, 1 when a command or an expect failed, 2 for a usage error or what
    // keeps it from starting (a home it cannot write, --demo without its sample data), 128 + the
    // signal for a stop signal. A stop the main thread has not ended the run for within a bound
    // ends the process from another thread, with that status.
    static int run(const std::vector<std::string>& arguments, const ui::DelegateFactory& makeDelegate,
                   std::ostream& out, std::ostream& err);

    // Empties the sandbox folders under `home` (Documents, Library, tmp) and nothing else, when
    // `home` is a marked sandbox, an empty folder or missing. Otherwise, and when a folder in
    // it may not be changed, touches nothing and returns why; a removal that still fails
    // half-way returns why too.
    static std::optional<std::string> emptySandbox(const std::filesystem::path& home);

    // The sample service's folder for --demo: tools/sample-service of the tree that holds
    // `program` (looked for from its folder upwards, so that a tree moved whole still finds its
    // data), else `builtIn`, the folder of the tree it was built in. A folder counts only with
    // its data (accounts.json or data/ there, whole, broken or one of them missing: the start
    // says what is wrong): none when neither has it.
    static std::optional<std::filesystem::path> sampleServiceRoot(const std::filesystem::path& program,
                                                                  const std::filesystem::path& builtIn);
};
