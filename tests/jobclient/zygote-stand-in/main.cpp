// jobclient-zygote-stand-in: a page program's zygote that serves each request as jobclient-page's
// does, and leaves behind, in every page process it forks, children of the client's that bear its
// name, leave for sessions of their own and live on: what a zygote gone wrong could leave. Each
// page process then runs the real page program (jobclient-page beside this program), so that the
// client's pages load as they would. Started by a copy of jobclient as its jobclient-page.

#include "platform/web/engine/PageSandbox.h"
#include "platform/web/engine/PageZygote.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Children of the client's made in each page process: the first ends at once (the client must
// reap it), the others live on.
constexpr int kStrays = 3;

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    const auto start = web::startPageProgram(argc, argv, exitCode);
    if (!start)
        return exitCode;
    std::string addressSpace = "--address-space=0";
    bool forked = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.starts_with("--address-space="))
            addressSpace = argument;
        forked = forked || argument.starts_with("--zygote=");
    }
    for (int stray = 0; forked && stray < kStrays; ++stray) {
        if (web::copyProcess(true) == 0) {
            ::setsid();
            if (stray == 0)
                std::_Exit(0);
            // Never past the test that made it, whatever the client does.
            ::alarm(120);
            for (;;)
                ::pause();
        }
    }
    std::error_code error;
    const auto program = (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "jobclient-page").string();
    std::vector<std::string> arguments { program, "--channel=3", "--parent=" + std::to_string(::getppid()), addressSpace };
    if (start->frame >= 0)
        arguments.emplace_back("--frame=4");
    std::vector<char*> pointers;
    for (auto& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    ::execv(program.c_str(), pointers.data());
    return 1;
}
