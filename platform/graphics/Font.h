#pragma once

#include <cstddef>
#include <string>

namespace gfx {

// A font by family name and size in points. The family names the screens use ("Helvetica",
// "Helvetica-Bold", the system font) map to installed fonts when text is measured or drawn:
// a sans serif with Helvetica's metrics, with a CJK font for Chinese. Any other name is
// looked up as it is, with the same fallbacks.
struct Font {
    std::string familyName;
    double pointSize = 17;

    static constexpr const char* helveticaName = "Helvetica";
    static constexpr const char* helveticaBoldName = "Helvetica-Bold";
    static constexpr const char* systemFontName = ".SystemFont";
    static constexpr const char* boldSystemFontName = ".SystemFont-Bold";

    static Font helvetica(double size) { return {helveticaName, size}; }
    static Font helveticaBold(double size) { return {helveticaBoldName, size}; }
    static Font systemFont(double size) { return {systemFontName, size}; }
    static Font boldSystemFont(double size) { return {boldSystemFontName, size}; }

    Font withSize(double size) const { return {familyName, size}; }

    friend bool operator==(const Font&, const Font&) = default;
};

struct FontHash {
    std::size_t operator()(const Font& font) const;
};

} // namespace gfx
