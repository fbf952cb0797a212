#include "app/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ApplicationMain.h"
#include "tools/jobclient/JobClientProgram.h"
#include "tools/jobclient/ProgramOptions.h"
#include "tools/jobclient/ProgramResources.h"

#include <filesystem>
#include <iostream>
#include <variant>

// Read by LeakSanitizer in sanitizer builds: fontconfig keeps its configuration for the life
// of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    // Every thread that allocates would get a malloc arena of its own, and an arena keeps what
    // its thread freed: two arenas let the next thread reuse that memory (a third off the peak
    // with long lists); large blocks go back to the system.
    ui::setUpHeap();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // A copy of the program alone would run without a picture, said before anything starts; its
    // help needs none.
    const auto parsed = ProgramOptions::parse(arguments);
    const auto* options = std::get_if<ProgramOptions>(&parsed);
    if (!options || !options->help) {
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (auto missing = ProgramResources::missing(fnd::Bundle::main().path(), program)) {
            std::cerr << *missing << "\n";
            return 2;
        }
    }
    return JobClientProgram::run(
        arguments, [] { return std::make_shared<AppDelegate>(); }, std::cout, std::cerr);
}
