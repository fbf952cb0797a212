#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sample {

// The sample service's answers, one JSON file per service method: "/job/jobReco" is answered
// from "<dir>/job/jobReco.json", which holds the reply's `data` value. Files are read on every
// request, so data added while the service runs is served at once. Thread-safe.
class SampleData {
public:
    explicit SampleData(std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }

    // The file of a method or URL path; nothing for a name that is not a plain path of letters,
    // digits, "_", "-" and "." segments (so no name leaves the folder).
    std::optional<std::filesystem::path> fileFor(std::string_view name) const;
    // The file's value; nothing when there is no file or it is not JSON.
    std::optional<fnd::Value> dataFor(std::string_view name) const;

    // The page of `data` that the request's "beginIndex" and "endIndex" ask for: an array is
    // cut to the window, an object has each of its arrays cut; without both bounds the data
    // is whole. Lists page in two ways: windows "0"-"20", "20"-"40" count from 0 and leave the
    // end out, windows "1"-"20", "21"-"40" count from 1 and keep the end; a window that starts
    // at 0 or spans a multiple of 10 is of the first kind.
    static fnd::Value page(const fnd::Value& data, const fnd::Value& parameter);

private:
    std::filesystem::path dir_;
};

} // namespace sample
