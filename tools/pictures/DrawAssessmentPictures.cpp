// Draws the pictures of the questionnaire into the package: the ranking arrows (for buttons,
// at their pixel size) and the hint icon (for an image view, at twice its points).
// `draw-assessment-pictures DIR` writes them into DIR.
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool writeAssessmentPicture(const gfx::ImageContext& context, const std::filesystem::path& path)
{
    auto png = context.image().pngData();
    if (!png)
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(file);
}

// A rounded triangle pointing up or down in the number badge's slate blue.
bool drawArrow(const std::filesystem::path& path, bool up)
{
    gfx::ImageContext context({ 16, 12 }, false, 1);
    auto& painter = context.painter();
    painter.setFillColor(gfx::Color::fromRgb255(84, 102, 139));
    painter.setStrokeColor(gfx::Color::fromRgb255(84, 102, 139));
    painter.setLineWidth(1.5);
    painter.setLineJoin(gfx::LineJoin::Round);
    painter.beginPath();
    if (up) {
        painter.moveTo({ 8, 2 });
        painter.addLineTo({ 14, 10 });
        painter.addLineTo({ 2, 10 });
    } else {
        painter.moveTo({ 2, 2 });
        painter.addLineTo({ 14, 2 });
        painter.addLineTo({ 8, 10 });
    }
    painter.closePath();
    painter.fillAndStrokePath();
    return writeAssessmentPicture(context, path);
}

// The hint's icon: a white "!" on a disc of the hint's red.
bool drawHintIcon(const std::filesystem::path& path)
{
    gfx::ImageContext context({ 18, 18 }, false);
    auto& painter = context.painter();
    painter.setFillColor(gfx::Color::fromRgb255(255, 0, 100));
    painter.fillEllipse({ 1, 1, 16, 16 });
    painter.setFillColor(gfx::Color::white());
    painter.fillRoundedRect({ 8, 4, 2, 7.5 }, 1);
    painter.fillEllipse({ 7.9, 12, 2.2, 2.2 });
    return writeAssessmentPicture(context, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-assessment-pictures DIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    const bool ok = drawArrow(dir / "arrowup.png", true) && drawArrow(dir / "arrowdown.png", false)
                    && drawHintIcon(dir / "tipstit.png");
    return ok ? 0 : 1;
}
