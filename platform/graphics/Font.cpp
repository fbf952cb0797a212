/*
 * Hashes both fields that equality compares, so equal fonts hash alike.
 */
#include "platform/graphics/Font.h"

#include <functional>

namespace gfx {

std::size_t FontHash::operator()(const Font& font) const
{
    return std::hash<std::string>{}(font.familyName) * 31 + std::hash<double>{}(font.pointSize);
}

} // namespace gfx
