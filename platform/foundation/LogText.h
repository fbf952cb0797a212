#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What the log is told of texts it does not own. The log is read on a terminal and by people
// who must not see a ticket: each line says one thing, in one line, and no secret.
namespace fnd {

// The most an address takes of a log line, in bytes.
constexpr std::size_t kAddressLogBytes = 300;

// An address as every log line shows it. A web address (http, https) keeps its scheme, host,
// port and path; its user part is dropped (and where an "@" stands past the first "/", "?" or
// "#", which an unencoded user part may hold, all up to the last "@", shown as "...@"), each path segment's parameters shown as ";...", its
// query as "?..." and its fragment as "#..." (page addresses carry the session ticket in their
// query, some servers in a path parameter). Any other address is shown by its scheme alone
// ("file:..."), or as "an address that does not read as one". Control characters, spaces and
// bytes that are not UTF-8 are percent-escaped, so that an address stays in its line. At most
// kAddressLogBytes bytes: a longer one is cut as oneLogLine() cuts, before its "?..." or "#...",
// and never inside its own escapes ("%XX"), nor inside a run of them that spells one character.
std::string addressForTheLog(std::string_view url);

// A text given where an address may stand (a command's argument), as the log shows it: one that
// starts with a scheme as addressForTheLog() shows it, any other as a relative address under the
// same rule (its "//" kept, all up to its last "@", its query and fragment dropped).
std::string argumentForTheLog(std::string_view text);

// A line from outside (a page process) as one line of the log: control characters (C0, DEL, C1,
// the line and paragraph separators, the bidirectional overrides) and bytes that are not UTF-8
// are written as escapes ("\n", "\x1b", "\u2028"), a backslash as "\\". At most `maxBytes`
// bytes in all: a longer line is cut between two characters (never inside a character or an
// escape) and ends in "...".
std::string oneLogLine(std::string_view text, std::size_t maxBytes);

} // namespace fnd
