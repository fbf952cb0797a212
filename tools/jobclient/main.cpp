#include "app/AppDelegate.h"
#include "tools/jobclient/JobClientProgram.h"

#include <iostream>
#include <malloc.h>

// Read by LeakSanitizer in sanitizer builds: fontconfig keeps its configuration for the life
// of the process on purpose.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    // Every thread that allocates would get a malloc arena of its own, and an arena keeps what
    // its thread freed: the replies parsed on workers, the lists encoded for the settings file
    // and the sample service's own would each stay resident beside the lists that are kept.
    // Two arenas let the next thread reuse that memory (a third off the peak with long lists).
    mallopt(M_ARENA_MAX, 2);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return JobClientProgram::run(
        arguments, [] { return std::make_shared<AppDelegate>(); }, std::cout, std::cerr);
}
