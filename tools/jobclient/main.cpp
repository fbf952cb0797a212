#include "app/AppDelegate.h"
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
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return JobClientProgram::run(
        arguments, [] { return std::make_shared<AppDelegate>(); }, std::cout, std::cerr);
}
