#pragma once

namespace gfx {

// The rules every line breaker of the client shares, beside its own (spaces, East Asian wide
// characters, a word wider than the line): closing punctuation never starts a line and
// opening punctuation never ends one, as Chinese typesetting (and UAX #14) wants, so "。" or
// "，" is carried with the character before it rather than left alone on a line.
bool mayNotStartLine(char32_t character);
bool mayNotEndLine(char32_t character);

// False when a line may not break between the two characters by the rules above.
inline bool punctuationAllowsBreak(char32_t before, char32_t after)
{
    return !mayNotEndLine(before) && !mayNotStartLine(after);
}

} // namespace gfx
