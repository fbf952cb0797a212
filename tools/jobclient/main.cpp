#include "app/AppDelegate.h"
#include "tools/jobclient/JobClientProgram.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return JobClientProgram::run(
        arguments, [] { return std::make_shared<AppDelegate>(); }, std::cout, std::cerr);
}
