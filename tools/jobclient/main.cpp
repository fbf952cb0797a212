#include "app/AppDelegate.h"
#include "platform/ui/ApplicationMain.h"
#include "tools/jobclient/JobClientProgram.h"

#include <iostream>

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
    return JobClientProgram::run(
        arguments, [] { return std::make_shared<AppDelegate>(); }, std::cout, std::cerr);
}
