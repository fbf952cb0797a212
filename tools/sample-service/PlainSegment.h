#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sample {

// A path segment that names a file inside the data folder and never leaves it: letters, digits,
// "_", "-", "." and the characters of `alsoAllowed`, but not "." or ".." alone.
inline bool isPlainSegment(std::string_view segment, std::string_view alsoAllowed = {})
{
    if (segment.empty() || segment == "." || segment == "..")
        return false;
    return std::all_of(segment.begin(), segment.end(), [alsoAllowed](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'
            || alsoAllowed.find(c) != std::string_view::npos;
    });
}

} // namespace sample
