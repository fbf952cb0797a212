/*
 * Builds the literal in a single pass, putting an extra quote before each quote it copies.
 */
#include "core/SqlString.h"

std::string sqlString(std::string_view text)
{
    std::string literal;
    // Two extra for the outer quotes; doubled quotes may still make it grow.
    literal.reserve(text.size() + 2);
    literal += '\'';
    for (const char c : text) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}
