// Draws the pictures of the campus list, the job-fair list and the job-fair detail into the
// package's campus folder: "nodata", "icon_parttime", "icon_intern", "search_btnicon",
// "box_fontsize24" and the career-talk screen's banner "ad". `draw-campus-list-pictures DIR` writes them into DIR.
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// `size` points at `scale`: image views show a picture at their frame, so those are drawn at
// twice their points; buttons draw a picture at its pixel size (scale 1).
bool drawCampusListPicture(const std::filesystem::path& path, gfx::Size size, double scale,
                           const std::function<void(gfx::Painter&)>& draw)
{
    gfx::ImageContext context(size, false, scale);
    draw(context.painter());
    auto png = context.image().pngData();
    if (!png)
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(file);
}

void drawCampusListWord(gfx::Painter& painter, const std::string& word, const gfx::Rect& rect, double fontSize,
                        gfx::Color colour, bool bold)
{
    gfx::TextStyle style;
    style.font = bold ? gfx::Font::helveticaBold(fontSize) : gfx::Font::helvetica(fontSize);
    style.color = colour;
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText(word, rect, style);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-campus-list-pictures DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    bool ok = true;
    // An empty list: a blank card and a magnifier that found nothing, with the words.
    ok &= drawCampusListPicture(dir / "nodata.png", { 230, 174 }, 2, [](gfx::Painter& p) {
        const auto grey = gfx::Color::fromRgb255(214, 214, 214);
        p.setFillColor(gfx::Color::fromRgb255(242, 242, 242));
        p.fillRoundedRect({ 55, 14, 120, 100 }, 10);
        p.setFillColor(grey);
        p.fillRoundedRect({ 55, 14, 120, 24 }, 10);
        p.fillRect({ 55, 28, 120, 10 });
        for (int row = 0; row < 3; ++row)
            p.fillRoundedRect({ 72, 52.0 + row * 18, 86.0 - row * 18, 9 }, 4.5);
        p.setStrokeColor(grey);
        p.setLineWidth(6);
        p.strokeEllipse({ 138, 76, 36, 36 });
        p.strokeLine({ 168, 106 }, { 184, 122 });
        drawCampusListWord(p, "暂无相关信息", { 0, 140, 230, 22 }, 15, gfx::Color::fromRgb255(170, 170, 170), false);
    });
    // The career-talk screen's banner under the bar: a band from rose to violet, a calendar page
    // and what it offers in words, clear of its close button on the right.
    ok &= drawCampusListPicture(dir / "ad.png", { 320, 54 }, 2, [](gfx::Painter& p) {
        const auto rose = gfx::Color::fromRgb255(255, 0, 100);
        const auto violet = gfx::Color::fromRgb255(122, 60, 224);
        constexpr int kBands = 64;
        for (int band = 0; band < kBands; ++band) {
            const double t = static_cast<double>(band) / (kBands - 1);
            p.setFillColor({ rose.red + (violet.red - rose.red) * t, rose.green + (violet.green - rose.green) * t,
                             rose.blue + (violet.blue - rose.blue) * t, 1 });
            p.fillRect({ 320.0 * band / kBands, 0, 320.0 / kBands + 1, 54 });
        }
        p.setFillColor({ 1, 1, 1, 0.14 });
        p.fillEllipse({ 200, -30, 150, 110 });
        const auto white = gfx::Color::white();
        p.setFillColor(white);
        p.fillRoundedRect({ 16, 9, 38, 37 }, 5);
        p.setFillColor(rose);
        p.fillRect({ 16, 17, 38, 4 });
        p.setFillColor(violet.withAlpha(0.75));
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column)
                p.fillRect({ 21.0 + column * 8, 24.0 + row * 6.5, 5, 4 });
        }
        gfx::TextStyle title;
        title.font = gfx::Font::helveticaBold(16);
        title.color = white;
        title.maxLines = 1;
        p.drawText("宣讲会提醒 · 名企进校园", { 66, 8, 220, 20 }, title);
        gfx::TextStyle line;
        line.font = gfx::Font::helvetica(11);
        line.color = white.withAlpha(0.9);
        line.maxLines = 1;
        p.drawText("设置关心学校，开讲前一天提醒你", { 66, 31, 220, 15 }, line);
    });
    // The kind's mark on part-time and internship rows.
    struct Mark {
        const char* file;
        const char* word;
        gfx::Color colour;
    };
    const Mark marks[] = { { "icon_parttime.png", "兼职", gfx::Color::fromRgb255(255, 140, 40) },
                           { "icon_intern.png", "实习", gfx::Color::fromRgb255(0, 157, 246) } };
    for (const auto& mark : marks) {
        ok &= drawCampusListPicture(dir / mark.file, { 30, 16 }, 2, [&mark](gfx::Painter& p) {
            p.setFillColor(mark.colour);
            p.fillRoundedRect({ 0, 0, 30, 16 }, 3);
            drawCampusListWord(p, mark.word, { 0, 2, 30, 13 }, 10, gfx::Color::white(), true);
        });
    }
    ok &= drawCampusListPicture(dir / "search_btnicon.png", { 25, 25 }, 1, [](gfx::Painter& p) {
        p.setStrokeColor(gfx::Color::fromRgb255(150, 150, 150));
        p.setLineWidth(2.5);
        p.strokeEllipse({ 4, 4, 13, 13 });
        p.strokeLine({ 15, 15 }, { 21, 21 });
    });
    // The frame around "招聘会" beside the detail's source line.
    ok &= drawCampusListPicture(dir / "box_fontsize24.png", { 40, 18 }, 2, [](gfx::Painter& p) {
        p.setStrokeColor(gfx::Color::fromRgb255(0, 153, 252));
        p.setLineWidth(1);
        p.strokeRoundedRect({ 0.5, 0.5, 39, 17 }, 3);
    });
    if (!ok) {
        std::fprintf(stderr, "draw-campus-list-pictures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
