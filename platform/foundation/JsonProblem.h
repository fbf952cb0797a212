#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Why parseJson() does not read `text`, in the parser's words ("parse error at line 3, column 1:
// syntax error while parsing array - unexpected end of input; expected ']'"), or that it nests
// too deep; nothing when it reads. For saying what is wrong with a file a person edits: the text
// may come from outside, so a caller that logs it makes it one line first.
std::optional<std::string> jsonProblem(std::string_view text);

} // namespace fnd
