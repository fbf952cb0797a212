/*
 * Renames a damaged file or folder to the first free name beside it and reports the outcome on
 * standard error.
 */
#include "platform/foundation/DamagedFile.h"

#include <iostream>
#include <string>
#include <system_error>

namespace fnd {

std::optional<std::filesystem::path> setAsideDamaged(const std::filesystem::path& path, const char* what)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link still counts as present.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return std::nullopt;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        auto aside = path;
        aside += attempt == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(attempt);
        // Checked first because a rename replaces an existing file on POSIX, which would lose an
        // earlier damaged copy.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
            continue;
        std::filesystem::rename(path, aside, error);
        if (error)
            break;
        std::cerr << "jobclient: the " << what << " at " << path.string() << " was damaged; it is kept as "
                  << aside.string() << " and the " << what << " starts again\n";
        return aside;
    }
    std::cerr << "jobclient: the " << what << " at " << path.string() << " is damaged and could not be set aside\n";
    return std::nullopt;
}

} // namespace fnd
