// The UTF-16 counting and cutting of texts from outside (input limits, shortened alerts). Two
// bytes give a count and a location, the rest is the text: a cut is a prefix made of whole
// characters that never grows the text.
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace {

// A piece cut at a character edge loses no unit: cutting inside a character would turn both
// halves into replacement characters.
bool cutAtCharacterEdge(std::string_view text, std::size_t bytes)
{
    return fnd::utf16Length(text.substr(0, bytes)) + fnd::utf16Length(text.substr(bytes)) == fnd::utf16Length(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t units = data[0];
    const std::size_t location = data[1];
    auto text = fuzzing::text(data + 2, size - 2);
    const std::size_t length = fnd::utf16Length(text);

    auto prefix = fnd::utf16Prefix(text, units);
    fuzzing::require(text.substr(0, prefix.size()) == prefix, "a cut is a prefix");
    fuzzing::require(cutAtCharacterEdge(text, prefix.size()), "a cut never splits a character");
    fuzzing::require(fnd::utf16Length(prefix) <= units, "a cut never grows past its count");
    fuzzing::require(length > units || prefix == text, "a short text is kept whole");
    fuzzing::require(length <= units || fnd::utf16Length(prefix) + 1 >= units, "a cut keeps all it can");

    auto shortened = fnd::utf16Shortened(text, units);
    if (length <= units) {
        fuzzing::require(shortened == text, "a short text is not shortened");
    } else {
        fuzzing::require(shortened == prefix + "…", "a shortened text is its cut and an ellipsis");
    }

    auto piece = fnd::utf16Substring(text, location, units);
    auto start = fnd::byteOffsetOfUtf16Location(text, location);
    fuzzing::require(start <= text.size() && cutAtCharacterEdge(text, start), "a location falls on a character edge");
    fuzzing::require(text.substr(start, piece.size()) == piece, "a range is a piece of the text at its location");
    fuzzing::require(cutAtCharacterEdge(text, start + piece.size()), "a range ends on a character edge");
    fuzzing::require(fnd::utf16Length(piece) <= units, "a range never grows past its length");
    fuzzing::require(fnd::utf16SubstringFrom(text, location) == text.substr(start), "the rest starts at the location");

    auto replaced = fnd::utf16Replace(text, location, units, "<>");
    fuzzing::require(replaced == std::string(text.substr(0, start)) + "<>" + std::string(text.substr(start + piece.size())),
                     "a replacement takes the place of the range");
    auto found = fnd::utf16Find(text, piece, location);
    const std::size_t pieceLocation = fnd::utf16Length(text.substr(0, start));
    fuzzing::require(found.has_value(), "a piece of the text is found in it");
    fuzzing::require(*found >= std::min(location, length) && *found <= pieceLocation,
                     "a find looks from its location and stops at the first match");

    if (fnd::isValidUtf8(text))
        fuzzing::require(fnd::fromUtf16(fnd::toUtf16(text)) == text, "valid UTF-8 survives UTF-16");
    return 0;
}
