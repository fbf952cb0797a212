/*
 * Checks on disk that the package folder and its needed files exist, and turns the first lack
 * found into one line for the user.
 */
#include "tools/jobclient/ProgramResources.h"

#include "platform/foundation/LogText.h"

namespace {

// Escaped as log lines are: a folder's name may hold anything.
std::string shown(const std::filesystem::path& path)
{
    return fnd::oneLogLine(path.string(), 1024);
}

} // namespace

std::optional<std::string> ProgramResources::missing(const std::filesystem::path& package, const std::filesystem::path& program)
{
    // Taken by both checks so that a failed lookup, such as a denied folder, reads as missing
    // instead of throwing; its value is not reported.
    std::error_code error;
    std::string lacking;
    if (!std::filesystem::is_directory(package, error)) {
        lacking = "no folder " + shown(package);
    } else {
        for (const char* name : kNeeded) {
            // A folder of that name does not count, a link to a regular file does; contents go
            // unread.
            if (!std::filesystem::is_regular_file(package / name, error)) {
                lacking = "no " + std::string(name) + " in " + shown(package);
                break;
            }
        }
    }
    if (lacking.empty())
        return std::nullopt;
    return "jobclient: its resources (the application package: pictures, settings, job.db) are missing: " + lacking
        + ", where it looks for them beside the program" + (program.empty() ? std::string() : " " + shown(program))
        + ": every picture would be gone; copy the build's bin/resources to " + shown(package);
}
