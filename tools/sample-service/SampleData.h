#pragma once

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sample {

// The sample service's answers, chosen among the data files of a service method by what the
// request asks. "/campusTalk/indexList" is answered from the folder "<dir>/campusTalk", by the
// first of these that fits (the leaf is "indexList"):
//   - variant files "indexList.<name>=<value>[,<name>=<value>...].json": each named parameter
//     of the request has that text (names and values may be percent-encoded); the file with
//     the most conditions wins, ties go to the first in file-name order;
//   - table files "indexList.by-<name>.json": an object from each text of that parameter to
//     the reply's data, "*" for any other text (or an absent parameter); a table with the
//     text itself wins over one with "*";
//   - the plain file "indexList.json".
// A file holds the reply's `data`; the same name ending in ".body.json" holds the whole reply
// body (`data` and the keys beside it), and comes first where both exist. In every file
// "{webRoot}" stands for the service's own address and "{day+N}" / "{day-N}" for the date N
// days from today ("yyyy-MM-dd"). Candidates come from listing the method's folder: no path is
// built of a request value. Files are read on every request, so data added while the service
// runs is served at once. Thread-safe.
class SampleData {
public:
    explicit SampleData(std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }

    // The plain file of a method or URL path; nothing for a name that is not a plain path of
    // letters, digits, "_", "-" and "." segments (so no name leaves the folder).
    std::optional<std::filesystem::path> fileFor(std::string_view name) const;
    // The reply body (an object with "data") the request is answered with; nothing when no
    // file fits or a whole-body file holds no object. `webRoot` replaces "{webRoot}". Throws
    // DataFile::Broken when the chosen file, a table looked at or the method's folder is broken.
    std::optional<fnd::Value> bodyFor(std::string_view name, const fnd::Value& parameter = fnd::Value::object(),
                                      std::string_view webRoot = {}) const;
    // The `data` of that body.
    std::optional<fnd::Value> dataFor(std::string_view name, const fnd::Value& parameter = fnd::Value::object(),
                                      std::string_view webRoot = {}) const;

    // The text of a data file with its placeholders replaced; "today" is the current clock's
    // day in the device's time zone.
    static std::string expandPlaceholders(std::string_view text, std::string_view webRoot);

    // The page of `data` that the request's "beginIndex" (or "startIndex") and "endIndex" ask
    // for: an array is cut to the window, an object has each of its arrays cut; without both
    // bounds the data is whole. Lists page in two ways: windows "0"-"20", "20"-"40" count from
    // 0 and leave the end out, windows "1"-"20", "21"-"40" count from 1 and keep the end; a
    // window that starts at 0 or spans a multiple of 10 is of the first kind.
    static fnd::Value page(const fnd::Value& data, const fnd::Value& parameter);

private:
    std::filesystem::path dir_;
};

} // namespace sample
