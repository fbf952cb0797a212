#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The application package the program runs from (the build's bin/resources beside it). Without
// it the client runs with no pictures and no first-run guide, yet blocked by its veil: the
// program says so at start instead.
class ProgramResources {
public:
    // The files without which the package is not one: its information, its settings and the
    // packaged database, each laid out with the pictures by the build.
    static constexpr const char* kNeeded[] = { "Info.plist", "config.json", "job.db" };

    // Nothing when `package` holds every needed file; else one line (no newline) saying which
    // is missing and where the program looked, `program` being the program's own path (may be
    // empty).
    static std::optional<std::string> missing(const std::filesystem::path& package, const std::filesystem::path& program);
};
