#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// The sample data's files and folders as the service reads them, whole, on every use. One that
// is there but cannot be used is broken: it cannot be read or listed (the system's words), it
// is not a plain file or is past the size bound (looked at before it is read, so that neither
// blocks nor fills the memory), or its text is not JSON (the parser's words); it never passes
// for a file that is not there.
class DataFile {
public:
    // The most a data file may hold, in bytes: fifty times the largest the sample data holds
    // (some 80 kB), and still read and parsed on every request in a few milliseconds. A file
    // past it is broken.
    static constexpr std::uintmax_t kMaxBytes = 4 * 1024 * 1024;

    // What is wrong and where. Thrown by the readers below while a request is answered;
    // SampleService::answer turns it into the service's error for that call, so it never leaves
    // the service.
    struct Broken {
        std::filesystem::path path;
        // Reads after the path: "cannot be read (Permission denied)", "is not JSON (parse error
        // at line 2, column 1: ...)". The parser's words may quote the file: log it as one line.
        std::string cause;
    };

    // The file's JSON; nothing when there is no file by that name. Throws Broken.
    static std::optional<fnd::Value> read(const std::filesystem::path& path);
    // The same with "{webRoot}" and "{day±N}" replaced (SampleData::expandPlaceholders).
    static std::optional<fnd::Value> read(const std::filesystem::path& path, std::string_view webRoot);
    // The names in a folder, sorted; empty when there is nothing by that name. Throws Broken
    // when something by that name cannot be listed (a file, a link to nothing, a folder it may
    // not open).
    static std::vector<std::string> list(const std::filesystem::path& folder);
    // The first of `folder` and the folders inside it (links to folders are not followed) that
    // cannot be listed, or of the files in them that would be broken when read as a file (not
    // a plain file, past the size bound, a link to nothing), looked at without being opened;
    // nothing when all can be used.
    static std::optional<Broken> firstBroken(const std::filesystem::path& folder);
    // What is wrong with a file as read would find it, from its kind and size alone (it is
    // not opened); nothing when there is no file by that name.
    static std::optional<Broken> unusable(const std::filesystem::path& file);

private:
    static std::optional<std::string> text(const std::filesystem::path& path);
};

} // namespace sample
