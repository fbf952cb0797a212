// Draws the icons of the lecture hall and the lecture detail into the package: "ico_comment"
// (a speech bubble) and "ico_goodoff" (the raised thumb of a lecture the user has praised).
// `draw-lecture-pictures DIR` writes them into DIR.
#include "platform/graphics/Color.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Icons are shown at 14 and 18 points: drawn at 20 points, twice over.
bool drawLectureIcon(const std::filesystem::path& path, const std::function<void(gfx::Painter&)>& draw)
{
    gfx::ImageContext context({ 20, 20 }, false, 2);
    draw(context.painter());
    auto png = context.image().pngData();
    if (!png)
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(file);
}

void thumb(gfx::Painter& p)
{
    // The cuff, then the hand with its raised thumb.
    p.fillRoundedRect({ 2, 8.5, 4, 9.5 }, 1);
    p.beginPath();
    p.moveTo({ 7.5, 8.5 });
    p.addLineTo({ 10.5, 2.8 });
    p.addCurveTo({ 11.2, 1.6 }, { 13.4, 2.0 }, { 13.2, 3.8 });
    p.addLineTo({ 12.4, 7.4 });
    p.addLineTo({ 16.6, 7.4 });
    p.addCurveTo({ 18.0, 7.4 }, { 18.6, 8.6 }, { 18.2, 9.8 });
    p.addLineTo({ 16.4, 16.6 });
    p.addCurveTo({ 16.1, 17.5 }, { 15.5, 18.0 }, { 14.6, 18.0 });
    p.addLineTo({ 7.5, 18.0 });
    p.closePath();
    p.fillPath();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-lecture-pictures DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    bool ok = true;
    // A grey bubble with three dots, beside the counts.
    ok &= drawLectureIcon(dir / "ico_comment.png", [](gfx::Painter& p) {
        p.setFillColor(gfx::Color::fromRgb255(153, 153, 153));
        p.fillRoundedRect({ 1.5, 2.5, 17, 12 }, 3);
        p.beginPath();
        p.moveTo({ 5, 14 });
        p.addLineTo({ 4.5, 18.5 });
        p.addLineTo({ 9.5, 14 });
        p.closePath();
        p.fillPath();
        p.setFillColor(gfx::Color::white());
        for (double x : { 5.5, 9.0, 12.5 })
            p.fillEllipse({ x, 7.5, 2, 2 });
    });
    // Praised: the thumb in the hall's accent colour.
    ok &= drawLectureIcon(dir / "ico_goodoff.png", [](gfx::Painter& p) {
        p.setFillColor(gfx::Color::fromRgb255(255, 0, 100));
        thumb(p);
    });
    return ok ? 0 : 1;
}
