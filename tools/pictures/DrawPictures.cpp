// Draws the pictures of the application package that are made for the project rather than
// kept as artwork: `draw-pictures DIR` writes them into DIR (the package's resources folder).
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool writePicture(const gfx::ImageContext& context, const std::filesystem::path& path)
{
    auto png = context.image().pngData();
    if (!png)
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(file);
}

// The job-type badge of job lists: the type's word in white on a pill of the type's colour.
bool drawBadge(const std::filesystem::path& path, const std::string& word, gfx::Color colour)
{
    const gfx::Size size { 30, 16 };
    gfx::ImageContext context(size, false);
    auto& painter = context.painter();
    painter.setFillColor(colour);
    painter.fillRoundedRect({ 0, 0, size.width, size.height }, 3);
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(10);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText(word, { 0, 1.5, size.width, size.height }, style);
    return writePicture(context, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-pictures RESOURCES-DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    struct Badge {
        const char* file;
        const char* word;
        gfx::Color colour;
    };
    const Badge badges[] = {
        { "laber1.png", "全职", gfx::Color::fromRgb255(59, 130, 230) },
        { "laber2.png", "兼职", gfx::Color::fromRgb255(240, 140, 40) },
        { "laber3.png", "实习", gfx::Color::fromRgb255(46, 170, 110) },
    };
    for (const auto& badge : badges) {
        if (!drawBadge(dir / badge.file, badge.word, badge.colour)) {
            std::fprintf(stderr, "draw-pictures: cannot write %s\n", (dir / badge.file).c_str());
            return 1;
        }
    }
    return 0;
}
