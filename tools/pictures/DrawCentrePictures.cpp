// Draws the pictures of the personal centre into the package: the twelve covers (JPEG, twice
// their point size), the menu icons, the member icons, the bound-phone mark, "hot", the red
// marker dot, the upload check mark, the customer-service head of the feedback threads, the
// settings and favourites icons, the skin and cover ticks and the about screen's logos.
// `draw-centre-pictures DIR` writes them into DIR.
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Takes the encoder's optional result directly, so a failed encoding and a failed open both end as
// false. An ofstream does not create folders: the target folder must exist, or the open fails, the
// write does nothing and the stream tests false.
bool writeBytes(const std::optional<std::vector<std::uint8_t>>& bytes, const std::filesystem::path& path)
{
    if (!bytes)
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    return static_cast<bool>(file);
}

// Blends each colour channel linearly: t = 0 gives `a`, t = 1 gives `b`. t is not clamped, and the
// result is opaque whatever alpha the inputs have.
gfx::Color mix(gfx::Color a, gfx::Color b, double t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t, 1};
}

// A cover: a sky of two colours, two rows of soft hills and a darker foot under the name line.
bool drawCover(const std::filesystem::path& path, int number)
{
    const gfx::Size size{320, 356};
    gfx::ImageContext context(size, true);
    auto& painter = context.painter();
    // Twelve covers 30 degrees apart go once round the colour wheel: cover 1 has hue 0, cover 12
    // has 330.
    const double hue = (number - 1) * 30.0;
    // HSV to RGB. c is the spread between the strongest and the weakest channel, x the middle
    // channel's share, and m lifts all three so that the strongest equals `value`. Cover 1's sky
    // top has hue 200, so h = 3.33, c = 0.2475 and x = 0.165; case 3 with m = 0.3025 gives about
    // (0.30, 0.47, 0.55).
    auto fromHue = [](double degrees, double saturation, double value) {
        // Callers add up to 230 to the hue, so cover 12 reaches 560; fmod wraps that to 200. h
        // thus stays below 6, and `default` is the sector from 5 to 6.
        const double h = std::fmod(degrees, 360.0) / 60.0;
        const double c = value * saturation;
        const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
        double r = 0, g = 0, b = 0;
        switch (static_cast<int>(h)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
        }
        const double m = value - c;
        return gfx::Color{r + m, g + m, b + m, 1};
    };
    const auto top = fromHue(hue + 200, 0.45, 0.55);
    const auto foot = fromHue(hue + 230, 0.55, 0.30);
    for (int y = 0; y < 356; ++y) {
        // Dividing by 355, the last row's index, makes row 0 exactly `top` and row 355 exactly
        // `foot`.
        painter.setFillColor(mix(top, foot, y / 355.0));
        painter.fillRect({0, static_cast<double>(y), size.width, 1});
    }
    painter.setFillColor(gfx::Color{1, 1, 1, 0.18});
    // The pale disc moves 6 points left per cover: its left edge is at 214 on cover 1 and at 148
    // on cover 12.
    painter.fillEllipse({220 - number * 6.0, 40, 70, 70});
    // The farther row is drawn first, because the second, 40 points lower and darker, must overlap
    // it.
    for (int layer = 0; layer < 2; ++layer) {
        painter.setFillColor(fromHue(hue + 160 + layer * 25, 0.40, 0.42 - layer * 0.12));
        painter.beginPath();
        const double base = 250 + layer * 40;
        painter.moveTo({0, size.height});
        // 320 is a multiple of 8, so the last point lands on the right edge and the outline drops
        // straight to the corner below it.
        for (int x = 0; x <= 320; x += 8) {
            // The slow wave is shifted by cover and by layer, so the outlines differ; the small
            // ripple is the same everywhere. Together they stay within 28 points of `base`, so the
            // back row's edge lies between 222 and 278 and the front row's between 262 and 318,
            // inside the height of 356.
            const double wave = std::sin((x + number * 23 + layer * 90) / 55.0) * 22 + std::sin(x / 23.0) * 6;
            painter.addLineTo({static_cast<double>(x), base + wave});
        }
        painter.addLineTo({size.width, size.height});
        painter.closePath();
        painter.fillPath();
    }
    return writeBytes(context.image().jpegData(0.85), path);
}

// Runs `draw` before returning, so a callback may capture locals by reference. The callback's
// coordinates are those of `size`; nothing is rescaled here.
bool drawIcon(const std::filesystem::path& path, gfx::Size size, const std::function<void(gfx::Painter&)>& draw)
{
    gfx::ImageContext context(size, false);
    draw(context.painter());
    return writeBytes(context.image().pngData(), path);
}

// Being at namespace scope, these can be used in main()'s lambdas without being captured.
const gfx::Color kTeal = gfx::Color::fromRgb255(0, 187, 218);
const gfx::Color kOrange = gfx::Color::fromRgb255(250, 150, 50);
const gfx::Color kRed = gfx::Color::fromRgb255(240, 70, 70);
const gfx::Color kGreen = gfx::Color::fromRgb255(60, 185, 120);
const gfx::Color kBlue = gfx::Color::fromRgb255(70, 135, 230);
const gfx::Color kGrey = gfx::Color::fromRgb255(130, 140, 150);

// Centres the word across `rect`, so callers pass the picture's full width; they shift the word
// vertically through the rectangle's top, as with 1.5 for the "V".
void text(gfx::Painter& painter, const std::string& word, const gfx::Rect& rect, double points, gfx::Color colour)
{
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(points);
    style.color = colour;
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText(word, rect, style);
}

} // namespace

// Exit status 2 means wrong arguments, 1 that at least one picture failed, and 0 that none
// reported a failure.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-centre-pictures RESOURCES-DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    bool ok = true;
    // The call stands to the left of `&& ok` here and below, so it runs even after an earlier
    // failure; the other way round, the first failure would skip the pictures that follow.
    for (int n = 1; n <= 12; ++n)
        ok = drawCover(dir / (std::to_string(n) + ".jpg"), n) && ok;

    const gfx::Size icon{20, 20};
    ok = drawIcon(dir / "icon_s_resume.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kBlue);
        p.fillRoundedRect({3, 1, 14, 18}, 2);
        p.setFillColor(gfx::Color::white());
        for (int i = 0; i < 3; ++i)
            p.fillRect({6, 6 + i * 4.0, 8, 1.5});
    }) && ok;
    ok = drawIcon(dir / "icon_member.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kOrange);
        p.beginPath();
        p.moveTo({2, 6});
        p.addLineTo({6, 10});
        p.addLineTo({10, 3});
        p.addLineTo({14, 10});
        p.addLineTo({18, 6});
        p.addLineTo({16, 17});
        p.addLineTo({4, 17});
        p.closePath();
        p.fillPath();
    }) && ok;
    ok = drawIcon(dir / "icon_s_share.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kGreen);
        p.fillEllipse({12, 1.5, 6, 6});
        p.fillEllipse({12, 12.5, 6, 6});
        p.fillEllipse({2, 7, 6, 6});
        p.setStrokeColor(kGreen);
        p.setLineWidth(1.6);
        // The line ends, (5, 10), (15, 4.5) and (15, 15.5), are the centres of the three discs, so
        // a disc that is moved needs its line ends moved by the same amount.
        p.strokeLine({5, 10}, {15, 4.5});
        p.strokeLine({5, 10}, {15, 15.5});
    }) && ok;
    ok = drawIcon(dir / "icon_s_suggestion.png", icon, [](gfx::Painter& p) {
        p.setStrokeColor(kTeal);
        p.setLineWidth(2);
        p.beginPath();
        p.addArc({10, 11}, 7, kPi, 2 * kPi, false);
        p.strokePath();
        p.setFillColor(kTeal);
        // The pads cover the arc's ends, which lie at (3, 11) and (17, 11).
        p.fillRoundedRect({2, 10, 4, 7}, 1.5);
        p.fillRoundedRect({14, 10, 4, 7}, 1.5);
    }) && ok;
    ok = drawIcon(dir / "icon_mssage.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kRed);
        p.fillRoundedRect({1.5, 4, 17, 12}, 2);
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(1.4);
        p.strokeLine({2.5, 5}, {10, 11});
        p.strokeLine({17.5, 5}, {10, 11});
    }) && ok;
    ok = drawIcon(dir / "icon_s_set.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kGrey);
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4;
            // Eight teeth, 45 degrees apart, have their centres 7 points from (10, 10); the -2
            // turns a centre into the corner of a 4-point box. Tooth 0 is centred on (17, 10) and
            // reaches x = 19, 2.5 beyond the body disc.
            p.fillEllipse({10 + std::cos(a) * 7 - 2, 10 + std::sin(a) * 7 - 2, 4, 4});
        }
        p.fillEllipse({3.5, 3.5, 13, 13});
        p.setFillColor(gfx::Color::white());
        p.fillEllipse({7, 7, 6, 6});
    }) && ok;

    struct Tier {
        const char* file;
        gfx::Color colour;
    };
    for (const Tier& tier : {Tier{"usericonsliver.png", gfx::Color::fromRgb255(176, 186, 196)},
                             Tier{"usericongold.png", gfx::Color::fromRgb255(238, 178, 34)}}) {
        ok = drawIcon(dir / tier.file, {15, 15}, [&](gfx::Painter& p) {
            p.setFillColor(tier.colour);
            p.fillEllipse({0.5, 0.5, 14, 14});
            text(p, "V", {0, 1.5, 15, 13}, 10, gfx::Color::white());
        }) && ok;
    }
    ok = drawIcon(dir / "user&.png", {24, 12}, [](gfx::Painter& p) {
        p.setFillColor(gfx::Color{1, 1, 1, 0.9});
        p.fillRoundedRect({7, 0.5, 10, 11}, 2);
        p.setFillColor(kTeal);
        p.fillRect({8.5, 2, 7, 7});
    }) && ok;
    ok = drawIcon(dir / "hot.png", {30, 14}, [](gfx::Painter& p) {
        p.setFillColor(kRed);
        p.fillRoundedRect({0, 0, 30, 14}, 7);
        text(p, "HOT", {0, 1.5, 30, 12}, 9, gfx::Color::white());
    }) && ok;
    ok = drawIcon(dir / "icon_systemnote_reddot.png", {20, 20}, [](gfx::Painter& p) {
        p.setFillColor(kRed);
        p.fillEllipse({0.5, 0.5, 19, 19});
    }) && ok;
    ok = drawIcon(dir / "37x-Checkmark.png", {37, 37}, [](gfx::Painter& p) {
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(4);
        p.setLineCap(gfx::LineCap::Round);
        p.setLineJoin(gfx::LineJoin::Round);
        p.beginPath();
        p.moveTo({7, 19});
        p.addLineTo({15, 27});
        p.addLineTo({30, 10});
        p.strokePath();
    }) && ok;
    // Customer service: a head with a headset on a teal disc.
    ok = drawIcon(dir / "severhead.png", {72, 72}, [](gfx::Painter& p) {
        p.setFillColor(kTeal);
        p.fillEllipse({0, 0, 72, 72});
        p.setFillColor(gfx::Color::white());
        p.fillEllipse({24, 16, 24, 26});
        p.beginPath();
        p.moveTo({14, 64});
        // The arc begins at (36 - 22, 64), the point just moved to, and closePath() draws the
        // shoulders' straight lower edge.
        p.addArc({36, 64}, 22, kPi, 2 * kPi, true);
        p.closePath();
        p.fillPath();
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(3.5);
        p.setLineCap(gfx::LineCap::Round);
        p.beginPath();
        p.addArc({36, 30}, 17, kPi, 2 * kPi, true);
        p.strokePath();
        p.fillRoundedRect({15, 27, 7, 13}, 3);
        p.fillRoundedRect({50, 27, 7, 13}, 3);
        p.setLineWidth(2.5);
        p.beginPath();
        // The microphone arm starts at the lower edge of the left ear pad, y = 27 + 13 = 40.
        p.moveTo({18, 40});
        p.addLineTo({22, 47});
        p.addLineTo({30, 47});
        p.strokePath();
    }) && ok;

    // The settings and favourites rows, the swatch tick, the cover tick and the about logos.
    ok = drawIcon(dir / "icon_s_safe.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kGreen);
        p.beginPath();
        p.moveTo({10, 1});
        p.addLineTo({18, 4});
        p.addLineTo({17, 11});
        p.addLineTo({10, 19});
        p.addLineTo({3, 11});
        p.addLineTo({2, 4});
        p.closePath();
        p.fillPath();
        p.setFillColor(gfx::Color::white());
        p.fillRoundedRect({6.5, 8.5, 7, 5.5}, 1);
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(1.4);
        p.beginPath();
        // The shackle's ends, (7.8, 8.5) and (12.2, 8.5), rest on the top edge of the lock's body.
        p.addArc({10, 8.5}, 2.2, kPi, 2 * kPi, false);
        p.strokePath();
    }) && ok;
    ok = drawIcon(dir / "icon_s_aboutus.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kBlue);
        p.fillEllipse({1, 1, 18, 18});
        p.setFillColor(gfx::Color::white());
        p.fillEllipse({8.7, 4, 2.6, 2.6});
        p.fillRoundedRect({8.8, 8, 2.4, 8}, 1);
    }) && ok;
    ok = drawIcon(dir / "icon_s_logout.png", icon, [](gfx::Painter& p) {
        p.setStrokeColor(kRed);
        p.setLineWidth(2);
        p.setLineCap(gfx::LineCap::Round);
        p.beginPath();
        // Both ends lie 0.7 radians from straight up, at about (14.5, 5.6) and (5.5, 5.6), leaving
        // room for the upright stroke between them.
        p.addArc({10, 11}, 7, -kPi / 2 + 0.7, 3 * kPi / 2 - 0.7, true);
        p.strokePath();
        p.strokeLine({10, 2}, {10, 10});
    }) && ok;
    ok = drawIcon(dir / "icon_s_collection.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kOrange);
        p.beginPath();
        for (int i = 0; i < 10; ++i) {
            const double a = -kPi / 2 + i * kPi / 5;
            // Even steps are tips at radius 9 and odd ones notches at radius 4, 36 degrees apart,
            // beginning with the tip straight up at (10, 1.5).
            const double r = i % 2 == 0 ? 9 : 4;
            const gfx::Point point{10 + std::cos(a) * r, 10.5 + std::sin(a) * r};
            if (i == 0)
                p.moveTo(point);
            else
                p.addLineTo(point);
        }
        p.closePath();
        p.fillPath();
    }) && ok;
    ok = drawIcon(dir / "icon_s_times.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kTeal);
        p.fillEllipse({1, 1, 18, 18});
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(1.8);
        p.setLineCap(gfx::LineCap::Round);
        p.strokeLine({10, 10}, {10, 4.5});
        p.strokeLine({10, 10}, {14, 12.5});
    }) && ok;
    ok = drawIcon(dir / "icon_s_invite.png", icon, [](gfx::Painter& p) {
        p.setFillColor(kRed);
        p.fillRoundedRect({1.5, 4, 17, 13}, 2);
        p.setFillColor(gfx::Color::white());
        p.fillEllipse({7.5, 8, 5, 5});
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(1.2);
        p.strokeLine({2.5, 5}, {10, 10});
        p.strokeLine({17.5, 5}, {10, 10});
    }) && ok;
    ok = drawIcon(dir / "theme_slccolor.png", {25, 18}, [](gfx::Painter& p) {
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(3);
        p.setLineCap(gfx::LineCap::Round);
        p.setLineJoin(gfx::LineJoin::Round);
        p.beginPath();
        p.moveTo({3, 9});
        p.addLineTo({10, 15.5});
        p.addLineTo({22, 2.5});
        p.strokePath();
    }) && ok;
    ok = drawIcon(dir / "cover_hook.png", {24, 24}, [](gfx::Painter& p) {
        p.setFillColor(kTeal);
        p.fillEllipse({0.5, 0.5, 23, 23});
        p.setStrokeColor(gfx::Color::white());
        p.setLineWidth(2.4);
        p.setLineCap(gfx::LineCap::Round);
        p.setLineJoin(gfx::LineJoin::Round);
        p.beginPath();
        p.moveTo({6.5, 12.5});
        p.addLineTo({10.5, 16.5});
        p.addLineTo({17.5, 8});
        p.strokePath();
    }) && ok;
    ok = drawIcon(dir / "logo_qo147x91.png", {147, 91}, [](gfx::Painter& p) {
        p.setFillColor(kTeal);
        p.fillRoundedRect({2, 2, 143, 87}, 18);
        text(p, "Qo", {0, 18, 147, 60}, 44, gfx::Color::white());
    }) && ok;
    ok = drawIcon(dir / "logo_qo91x91.png", {91, 91}, [](gfx::Painter& p) {
        p.setFillColor(gfx::Color::fromRgb255(49, 57, 70));
        p.fillRoundedRect({2, 2, 87, 87}, 18);
        p.setFillColor(kTeal);
        p.fillEllipse({22, 22, 47, 47});
        // The hole is painted, not cut out, so this colour must match the plate's. Both discs are
        // centred on (45.5, 45.5), which leaves a teal ring 11 points thick.
        p.setFillColor(gfx::Color::fromRgb255(49, 57, 70));
        p.fillEllipse({33, 33, 25, 25});
    }) && ok;
    if (!ok) {
        std::fprintf(stderr, "draw-centre-pictures: cannot write every picture into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
