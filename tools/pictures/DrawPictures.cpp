// Draws the pictures of the application package that are made for the project rather than
// kept as artwork: `draw-pictures DIR [WEB]` writes them into DIR (the package's resources
// folder) and the sample service's pictures into WEB (tools/sample-service/web/images).
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <string>

namespace {

// Paints small pictures in memory and saves them as PNG files, taking the folders from the command
// line. Each draw function makes an image context, paints back to front through its painter and
// hands the context to writePicture, directly or by way of drawPicture. The outcome travels back
// as a bool, through the group functions to main, which prints a message and exits with 1 at the
// first group that fails. Texts, colours and coordinates are fixed in the code, and later shapes
// cover earlier ones, so the order of the painter calls is part of each picture.
bool writePicture(const gfx::ImageContext& context, const std::filesystem::path& path)
{
    auto png = context.image().pngData();
    // An image that cannot be encoded ends here, before the file is opened, so a picture already
    // at the path keeps its contents.
    if (!png)
        return false;
    // Opening truncates an existing file but does not create missing folders. Binary mode matters
    // because PNG data holds bytes that text mode would translate on some platforms.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    // A stream that failed to open stays failed through the write, so a missing folder and a
    // refused write both come back as false.
    return static_cast<bool>(file);
}

// The job-type badge of job lists: the type's word in white on a pill of the type's colour.
bool drawBadge(const std::filesystem::path& path, const std::string& word, gfx::Color colour)
{
    // The pill and the text box are both derived from this size, so the word stays centred across
    // the badge if the width changes. The corner radius and the 1.5 text offset are fixed and
    // would need adjusting by hand.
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

// A square icon: a rounded tile of the colour with one white character on it.
bool drawTile(const std::filesystem::path& path, double side, const std::string& glyph, gfx::Color colour,
              bool round = false)
{
    // Everything inside is a fraction of the side. At 40 the corner radius is 8, the font size 20,
    // and the text box starts at 8 and is 28 high, ending at 36. A new size therefore needs no
    // other change.
    gfx::ImageContext context({ side, side }, false);
    auto& painter = context.painter();
    painter.setFillColor(colour);
    // The round form is a disc that touches all four edges, and the other form is a square with
    // its corners rounded by a fifth of the side. The character is placed the same way on both.
    if (round)
        painter.fillEllipse({ 0, 0, side, side });
    else
        painter.fillRoundedRect({ 0, 0, side, side }, side / 5);
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(side * 0.5);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText(glyph, { 0, side * 0.2, side, side * 0.7 }, style);
    return writePicture(context, path);
}

// The row arrow: a grey chevron pointing right.
bool drawChevron(const std::filesystem::path& path)
{
    gfx::ImageContext context({ 10, 15 }, false);
    auto& painter = context.painter();
    painter.setStrokeColor(gfx::Color::fromRgb255(187, 187, 187));
    painter.setLineWidth(1.6);
    // Round caps and joins add half the line width, 0.8, around the end points. The stroke thus
    // spans about 1.7 to 8.3 across and 1.2 to 13.8 down, which stays inside the 10 by 15 canvas.
    painter.setLineCap(gfx::LineCap::Round);
    painter.setLineJoin(gfx::LineJoin::Round);
    painter.beginPath();
    painter.moveTo({ 2.5, 2 });
    painter.addLineTo({ 7.5, 7.5 });
    painter.addLineTo({ 2.5, 13 });
    painter.strokePath();
    return writePicture(context, path);
}

// The view-count eye: an almond outline round a pupil.
bool drawEye(const std::filesystem::path& path)
{
    gfx::ImageContext context({ 18, 12 }, false);
    auto& painter = context.painter();
    const auto grey = gfx::Color::fromRgb255(153, 153, 153);
    painter.setStrokeColor(grey);
    painter.setLineWidth(1.2);
    painter.beginPath();
    painter.moveTo({ 1, 6 });
    // The two curves mirror each other about y = 6: control points at 0.5 pull the upper lid up
    // and those at 11.5 pull the lower one down. A cubic reaches only part of the way to its
    // controls, so the upper lid peaks at (6 + 3 × 0.5 + 3 × 0.5 + 6) / 8 = 1.875, clear of the
    // canvas edge.
    painter.addCurveTo({ 5, 0.5 }, { 13, 0.5 }, { 17, 6 });
    painter.addCurveTo({ 13, 11.5 }, { 5, 11.5 }, { 1, 6 });
    painter.closePath();
    painter.strokePath();
    painter.setFillColor(grey);
    // The pupil is 5 wide from (6.5, 3.5), which puts its centre at (9, 6), the middle of the 18
    // by 12 canvas.
    painter.fillEllipse({ 6.5, 3.5, 5, 5 });
    return writePicture(context, path);
}

// A light button: white with a thin grey rounded border.
bool drawButtonBackground(const std::filesystem::path& path)
{
    gfx::ImageContext context({ 100, 30 }, false);
    auto& painter = context.painter();
    painter.setFillColor(gfx::Color::white());
    // The half-point inset belongs to the border: a line of width 1 centred on 0.5 covers 0 to 1,
    // so it fills the outermost row exactly instead of being cut in half by the canvas edge. The
    // fill uses the same rectangle so that it ends under the line.
    painter.fillRoundedRect({ 0.5, 0.5, 99, 29 }, 4);
    painter.setStrokeColor(gfx::Color::fromRgb255(204, 204, 204));
    painter.setLineWidth(1);
    painter.strokeRoundedRect({ 0.5, 0.5, 99, 29 }, 4);
    return writePicture(context, path);
}

// The light button's pressed state: the same shape, filled light grey.
bool drawButtonBackgroundPressed(const std::filesystem::path& path)
{
    gfx::ImageContext context({ 100, 30 }, false);
    auto& painter = context.painter();
    painter.setFillColor(gfx::Color::fromRgb255(221, 221, 221));
    // Rectangle, radius and line width match drawButtonBackground. Change them in both places, or
    // the button's edge will jump when the two pictures are swapped.
    painter.fillRoundedRect({ 0.5, 0.5, 99, 29 }, 4);
    painter.setStrokeColor(gfx::Color::fromRgb255(187, 187, 187));
    painter.setLineWidth(1);
    painter.strokeRoundedRect({ 0.5, 0.5, 99, 29 }, 4);
    return writePicture(context, path);
}

// A follow button: a pill of the skin's colour reading "+ 关注".
bool drawFollowButton(const std::filesystem::path& path, gfx::Color colour)
{
    const gfx::Size size { 50, 24 };
    gfx::ImageContext context(size, false);
    auto& painter = context.painter();
    painter.setFillColor(colour);
    // A radius of 12 is half the height of 24, which turns both ends into half circles. A
    // different height needs a new radius to stay a pill.
    painter.fillRoundedRect({ 0, 0, size.width, size.height }, 12);
    gfx::TextStyle style;
    style.font = gfx::Font::helvetica(12);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText("+ 关注", { 0, 4.5, size.width, size.height }, style);
    return writePicture(context, path);
}

// A sample picture of the web folder: a gradient of two colours with a caption.
bool drawSample(const std::filesystem::path& path, gfx::Size size, gfx::Color top, gfx::Color bottom,
                const std::string& caption, double fontSize)
{
    // This is the one context here created with an explicit scale of 1, so the sizes given in the
    // table of samples are also the pixel sizes of the files.
    gfx::ImageContext context(size, true, 1.0);
    auto& painter = context.painter();
    const int bands = 40;
    for (int i = 0; i < bands; ++i) {
        // Dividing by bands - 1 makes the first band exactly the top colour (t = 0) and the last
        // exactly the bottom colour (t = 39 / 39 = 1). The loop needs at least two bands, as one
        // would divide by zero.
        const double t = static_cast<double>(i) / (bands - 1);
        painter.setFillColor(gfx::Color { top.red + (bottom.red - top.red) * t,
                                        top.green + (bottom.green - top.green) * t,
                                        top.blue + (bottom.blue - top.blue) * t, 1 });
        // The extra point of height makes neighbouring bands overlap, so no gap shows where a
        // boundary falls between pixels. With a height of 300, band 1 starts at 7.5 and is 8.5
        // high, and band 2 then paints over its last point from 15 on. The final band runs one
        // point past the bottom edge, outside the canvas.
        painter.fillRect({ 0, size.height * i / bands, size.width, size.height / bands + 1 });
    }
    painter.setFillColor(gfx::Color { 1, 1, 1, 0.18 });
    // A faint highlight that is meant to be cut off by the canvas. On 640 by 300 it starts at
    // (396.8, -90) and measures 384 by 330, so it leaves the picture at the top and right and
    // reaches down to y = 240.
    painter.fillEllipse({ size.width * 0.62, -size.height * 0.3, size.width * 0.6, size.height * 1.1 });
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(fontSize);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    // The caption box hangs from the middle of the picture by the font size. For a height of 300
    // and a font size of 34 its top is 150 - 27.2 = 122.8 and it is 85 high. No line limit is set
    // here, so a long caption is governed by the default of TextStyle.
    painter.drawText(caption, { size.width * 0.05, size.height / 2 - fontSize * 0.8, size.width * 0.9, fontSize * 2.5 },
                     style);
    return writePicture(context, path);
}

bool drawCompanyPictures(const std::filesystem::path& dir)
{
    namespace fs = std::filesystem;
    // Existing folders are left as they are, so repeated runs work. This overload reports a
    // failure by throwing a filesystem_error, not through the bool result.
    fs::create_directories(dir);
    const auto blue = gfx::Color::fromRgb255(59, 130, 230);
    const auto orange = gfx::Color::fromRgb255(240, 140, 40);
    const auto green = gfx::Color::fromRgb255(46, 170, 110);
    const auto violet = gfx::Color::fromRgb255(140, 90, 210);
    const auto red = gfx::Color::fromRgb255(230, 70, 70);
    const auto teal = gfx::Color::fromRgb255(63, 191, 190);
    // The chain of && stops at the first picture that fails, so the ones after it are not written
    // in that run. The result says that something failed but not which file.
    bool ok = drawTile(dir / "icon_qiyefengcai.png", 40, "风", blue) && drawTile(dir / "icon_rezhaozhiwei.png", 40, "聘", orange)
        && drawTile(dir / "icon_qiyegonglue.png", 40, "攻", green) && drawTile(dir / "icon_qiyetuji.png", 40, "图", violet)
        && drawChevron(dir / "icon_jiantou.png") && drawButtonBackground(dir / "btnbg_sytle03.png")
        && drawButtonBackgroundPressed(dir / "btnbg_sytle03on.png")
        && drawEye(dir / "icon_xs_attention.png");
    // The follow screen's pictures.
    const gfx::Color skins[] = { gfx::Color::fromRgb255(255, 102, 0), blue, green, red };
    // The file names count from 1 and the array from 0, so icon_subscribe_1 takes skins[0] and
    // icon_subscribe_4 takes skins[3]. The array must keep at least as many colours as the loop
    // has steps. After a failure the loop still counts on, but ok short-circuits the drawing.
    for (int skin = 1; skin <= 4; ++skin)
        ok = ok && drawFollowButton(dir / ("icon_subscribe_" + std::to_string(skin) + ".png"), skins[skin - 1]);
    // The last argument selects the round form of drawTile. These are drawn only if everything
    // before them succeeded.
    return ok && drawTile(dir / "icon_s_recommenwork.png", 40, "荐", orange, true)
        && drawTile(dir / "entcomment.png", 40, "评", teal, true) && drawTile(dir / "entsalary.png", 40, "薪", red, true)
        && drawTile(dir / "navicon_preach.png", 40, "讲", blue, true) && drawTile(dir / "usericonred.png", 40, "企", red, true);
}

bool drawWebPictures(const std::filesystem::path& dir)
{
    // One row of the table below, in the order in which drawSample takes its arguments after the
    // path. The rows are initialised by position, so a field moved here has to be moved in each
    // row as well.
    struct Sample {
        const char* file;
        gfx::Size size;
        gfx::Color top;
        gfx::Color bottom;
        const char* caption;
        double fontSize;
    };
    // The file name and caption are string literals, which live as long as the program, so holding
    // plain pointers is enough.
    const Sample samples[] = {
        { "company-1.png", { 640, 300 }, gfx::Color::fromRgb255(30, 90, 180), gfx::Color::fromRgb255(80, 170, 240), "星河科技 · 一起探索星辰大海", 34 },
        { "company-2.png", { 640, 300 }, gfx::Color::fromRgb255(200, 80, 30), gfx::Color::fromRgb255(250, 170, 70), "云启软件 · 让每行代码都有温度", 34 },
        { "company-3.png", { 640, 300 }, gfx::Color::fromRgb255(20, 120, 90), gfx::Color::fromRgb255(90, 200, 150), "青禾食品 · 从田间到餐桌", 34 },
        { "company-4.png", { 640, 300 }, gfx::Color::fromRgb255(90, 50, 160), gfx::Color::fromRgb255(170, 120, 230), "远帆物流 · 连接每一座城市", 34 },
        { "article-1.png", { 460, 300 }, gfx::Color::fromRgb255(40, 110, 200), gfx::Color::fromRgb255(120, 190, 250), "团队日常", 40 },
        { "article-2.png", { 460, 300 }, gfx::Color::fromRgb255(220, 110, 40), gfx::Color::fromRgb255(250, 190, 90), "新人培训", 40 },
        { "article-3.png", { 460, 300 }, gfx::Color::fromRgb255(30, 140, 100), gfx::Color::fromRgb255(110, 210, 160), "办公环境", 40 },
        { "article-4.png", { 460, 300 }, gfx::Color::fromRgb255(120, 70, 180), gfx::Color::fromRgb255(190, 140, 240), "年会精彩", 40 },
        { "banner-4.png", { 640, 320 }, gfx::Color::fromRgb255(25, 80, 170), gfx::Color::fromRgb255(70, 160, 235), "名企探访：星河科技开放日", 40 },
    };
    // The folder must exist by now, because nothing here creates it. The first picture that cannot
    // be written ends the loop, leaving the earlier ones in place.
    for (const auto& sample : samples) {
        if (!drawSample(dir / sample.file, sample.size, sample.top, sample.bottom, sample.caption, sample.fontSize))
            return false;
    }
    return true;
}

// The expired mark over an activity's picture: a grey seal with "已结束" across it.
bool drawExpiredMark(const std::filesystem::path& path)
{
    // Three discs share the centre (32, 32), with radii 28, 24 and 22. What stays visible is a
    // grey rim 4 wide, a white ring 2 wide and the grey middle.
    gfx::ImageContext context({ 64, 64 }, false);
    auto& painter = context.painter();
    // The alpha of 0.85 lets a little of the picture underneath show through the rim. In the
    // middle three translucent layers lie on top of one another, so it ends up almost opaque.
    painter.setFillColor(gfx::Color { 0.35, 0.35, 0.35, 0.85 });
    painter.fillEllipse({ 4, 4, 56, 56 });
    painter.setFillColor(gfx::Color { 1, 1, 1, 0.9 });
    painter.fillEllipse({ 8, 8, 48, 48 });
    painter.setFillColor(gfx::Color { 0.35, 0.35, 0.35, 0.85 });
    painter.fillEllipse({ 10, 10, 44, 44 });
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(14);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText("已结束", { 0, 23, 64, 20 }, style);
    return writePicture(context, path);
}

// The discover menu's icons and the activity zone's expired mark.
bool drawCommunityPictures(const std::filesystem::path& dir)
{
    // Creates the folder, parents included, before the first tile is written, since writePicture
    // cannot do it. A folder that already exists is not an error.
    std::filesystem::create_directories(dir);
    return drawTile(dir / "icon_s_activities.png", 40, "活", gfx::Color::fromRgb255(240, 110, 70), true)
        && drawTile(dir / "icon_s_exam.png", 40, "测", gfx::Color::fromRgb255(59, 130, 230), true)
        && drawTile(dir / "company_commit.png", 40, "评", gfx::Color::fromRgb255(63, 191, 190), true)
        && drawTile(dir / "company_salary.png", 40, "薪", gfx::Color::fromRgb255(233, 174, 32), true)
        && drawExpiredMark(dir / "icon_activity_expired.png");
}

// One picture of `size` points drawn at `scale`: image views show pictures at their frame, so
// those are drawn at twice their points; buttons draw a picture at its pixel size (scale 1).
bool drawPicture(const std::filesystem::path& path, gfx::Size size, double scale,
                 const std::function<void(gfx::Painter&)>& draw)
{
    // The callback works in points whatever the scale is. A size of 20 by 20 at scale 2 gives a
    // file of 40 by 40 pixels, while the drawing code still uses coordinates from 0 to 20.
    gfx::ImageContext context(size, false, scale);
    // The callback runs to its end before the picture is saved and is not kept afterwards, so what
    // it captures need not outlive this call.
    draw(context.painter());
    return writePicture(context, path);
}

// Shared by the pictures painted through drawPicture, which differ in font, colour and box but
// centre their words alike. Text is limited to one line unless the caller asks for more, as the
// hint in set_tips.png does with two.
void drawWord(gfx::Painter& painter, const std::string& word, const gfx::Rect& rect, double fontSize, gfx::Color colour,
              bool bold = false, int lines = 1)
{
    gfx::TextStyle style;
    style.font = bold ? gfx::Font::helveticaBold(fontSize) : gfx::Font::helvetica(fontSize);
    style.color = colour;
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = lines;
    painter.drawText(word, rect, style);
}

// Being at namespace scope, this can be used in the drawing lambdas without a capture. It is a
// different teal from the 68, 163, 161 used by the radio marks and the agreement box.
const gfx::Color kDrawPicturesTeal = gfx::Color::fromRgb255(63, 191, 190);
// Colours for the numbered radio_on_ and delimg_ pictures, where number n uses entry n - 1. The
// follow buttons take their colours from a separate list in drawCompanyPictures, so a change here
// does not reach them.
const gfx::Color kSkins[] = { gfx::Color::fromRgb255(0, 187, 218), gfx::Color::fromRgb255(0, 195, 195),
                              gfx::Color::fromRgb255(255, 0, 131), gfx::Color::fromRgb255(113, 176, 205) };

// The career-talk detail, the campus-list detail and the error report.
bool drawCampusPictures(const std::filesystem::path& dir)
{
    // Results are gathered with &=, which evaluates its right side regardless of ok. One failed
    // picture therefore does not keep the others from being drawn, and the function still returns
    // false at the end.
    bool ok = true;
    // Fact icons: one character of the fact on a teal tile.
    const std::pair<const char*, const char*> facts[] = {
        { "starttime", "时" }, { "startcn", "企" }, { "startcity", "城" }, { "startshcool", "校" }, { "startadress", "址" },
    };
    // The word is copied into the lambda under its own name because a structured binding cannot be
    // captured by plain name in C++17. The name in the table doubles as the file name once ".png"
    // is added.
    for (const auto& [name, word] : facts)
        ok &= drawPicture(dir / (std::string(name) + ".png"), { 20, 20 }, 2, [word = std::string(word)](gfx::Painter& p) {
            p.setFillColor(kDrawPicturesTeal);
            p.fillRoundedRect({ 1, 1, 18, 18 }, 4);
            drawWord(p, word, { 0, 3, 20, 16 }, 11, gfx::Color::white(), true);
        });
    // The reminder bell: white on clear, so that the view's background tells the state.
    ok &= drawPicture(dir / "tips.png", { 19, 18 }, 2, [](gfx::Painter& p) {
        p.setFillColor(gfx::Color::white());
        p.beginPath();
        // The bell is symmetrical about x = 9.5, half the width of 19: the rim runs from 4 to 15
        // and the two curves meet at the top in (9.5, 4).
        p.moveTo({ 4, 13 });
        p.addCurveTo({ 5, 11 }, { 5, 4 }, { 9.5, 4 });
        p.addCurveTo({ 14, 4 }, { 14, 11 }, { 15, 13 });
        p.closePath();
        p.fillPath();
        // The clapper and the knob are separate discs centred on the same line, 8 + 1.5 and 8.5 +
        // 1 both giving 9.5. The knob ends at y = 4, where the body begins, so the two touch.
        p.fillEllipse({ 8, 13.5, 3, 3 });
        p.fillEllipse({ 8.5, 2, 2, 2 });
    });
    ok &= drawPicture(dir / "tips_err.png", { 70, 38 }, 1, [](gfx::Painter& p) {
        const auto red = gfx::Color::fromRgb255(239, 100, 90);
        p.setStrokeColor(red);
        p.setLineWidth(1);
        // The radius of 11.5 is half the height of 23, giving round ends. Starting at half points
        // lets the line of width 1 cover whole pixels at scale 1. The margin around the pill stays
        // unpainted.
        p.strokeRoundedRect({ 4.5, 7.5, 61, 23 }, 11.5);
        drawWord(p, "信息报错", { 4, 11, 62, 16 }, 11, red);
    });
    ok &= drawPicture(dir / "xjh.png", { 45, 20 }, 2, [](gfx::Painter& p) {
        p.setStrokeColor(kDrawPicturesTeal);
        p.setLineWidth(1);
        // The frame is centred in the 45 by 20 canvas (2.5 + 40 / 2 = 22.5 and 2.5 + 15 / 2 = 10),
        // and the text box from 2 to 43 has the same middle, so the word sits centred in the
        // frame.
        p.strokeRoundedRect({ 2.5, 2.5, 40, 15 }, 3);
        drawWord(p, "宣讲会", { 2, 4, 41, 13 }, 9, kDrawPicturesTeal);
    });
    ok &= drawPicture(dir / "icon_campustalk.png", { 42, 18 }, 2, [](gfx::Painter& p) {
        p.setFillColor(kDrawPicturesTeal);
        p.fillRoundedRect({ 0, 0, 42, 18 }, 3);
        drawWord(p, "宣讲会", { 0, 3, 42, 13 }, 10, gfx::Color::white(), true);
    });
    ok &= drawPicture(dir / "line101.png", { 1, 36 }, 2, [](gfx::Painter& p) {
        p.setFillColor(gfx::Color::fromRgb255(229, 229, 229));
        // At scale 2 this gives a strip 2 pixels wide and 72 high.
        p.fillRect({ 0, 0, 1, 36 });
    });
    ok &= drawPicture(dir / "shareprice.png", { 80, 40 }, 2, [](gfx::Painter& p) {
        const auto orange = gfx::Color::fromRgb255(255, 120, 40);
        p.setFillColor(orange);
        p.beginPath();
        // The pointer's base is at y = 8 while the box below starts at y = 7. The overlap of one
        // point joins the two shapes without a visible seam.
        p.moveTo({ 52, 0 });
        p.addLineTo({ 58, 8 });
        p.addLineTo({ 46, 8 });
        p.closePath();
        p.fillPath();
        p.fillRoundedRect({ 2, 7, 76, 30 }, 8);
        drawWord(p, "分享有奖", { 2, 14, 76, 18 }, 13, gfx::Color::white(), true);
    });
    ok &= drawPicture(dir / "set_tips.png", { 270, 145 }, 2, [](gfx::Painter& p) {
        p.setFillColor(gfx::Color::white());
        // The top 20 points are kept free for the pointer, and the box takes the remaining 125 of
        // the 145.
        p.fillRoundedRect({ 0, 20, 270, 125 }, 10);
        p.beginPath();
        // The pointer stands on the box's top edge from x = 18 to 42. It has to stay to the right
        // of the corner radius of 10, or its base would hang over the rounded corner.
        p.moveTo({ 30, 0 });
        p.addLineTo({ 42, 20 });
        p.addLineTo({ 18, 20 });
        p.closePath();
        p.fillPath();
        drawWord(p, "点这里设置提醒", { 10, 40, 250, 24 }, 17, kDrawPicturesTeal, true);
        // The sentence is longer than one line at this width, so the call passes 2 as the line
        // limit, and the box is 44 high to hold both lines of size 13.
        drawWord(p, "宣讲会开始前一天，我们会提醒你准时参加。", { 20, 74, 230, 44 }, 13,
                 gfx::Color::fromRgb255(85, 85, 85), false, 2);
    });
    ok &= drawPicture(dir / "addimg.png", { 80, 80 }, 1, [](gfx::Painter& p) {
        const auto grey = gfx::Color::fromRgb255(200, 200, 200);
        p.setStrokeColor(grey);
        p.setLineWidth(1);
        // The dash pattern is painter state and applies to whatever is stroked next, so it has to
        // be set before the frame and cleared again before the plus sign, whose bars would
        // otherwise be broken up too.
        p.setLineDash({ 4, 3 });
        p.strokeRoundedRect({ 0.5, 0.5, 79, 79 }, 4);
        p.setLineDash({});
        p.setLineWidth(3);
        // Both bars are 32 long and cross at (40, 40), the middle of the canvas.
        p.strokeLine({ 40, 24 }, { 40, 56 });
        p.strokeLine({ 24, 40 }, { 56, 40 });
    });
    ok &= drawPicture(dir / "radio_off.png", { 20, 20 }, 2, [](gfx::Painter& p) {
        p.setStrokeColor(gfx::Color::fromRgb255(190, 190, 190));
        p.setLineWidth(1.5);
        // With a line width of 1.5 the ring covers 2 to 18 on the outside. radio_on_ uses the same
        // ellipse and width, so the mark keeps its place when it changes state.
        p.strokeEllipse({ 2.75, 2.75, 14.5, 14.5 });
    });
    for (int skin = 1; skin <= 4; ++skin) {
        const auto colour = kSkins[skin - 1];
        // Two pictures are made per skin inside this loop. The colour is captured by value, so
        // each lambda carries its own copy.
        ok &= drawPicture(dir / ("radio_on_" + std::to_string(skin) + ".png"), { 20, 20 }, 2, [colour](gfx::Painter& p) {
            p.setStrokeColor(colour);
            p.setLineWidth(1.5);
            p.strokeEllipse({ 2.75, 2.75, 14.5, 14.5 });
            p.setFillColor(colour);
            // The dot from 6 to 14 shares the ring's centre (10, 10). The ring's inner edge is at
            // 3.5, which leaves a gap of 2.5 around the dot.
            p.fillEllipse({ 6, 6, 8, 8 });
        });
        // Laid over the chosen picture, as large as the picture button: a cross in the corner.
        ok &= drawPicture(dir / ("delimg_" + std::to_string(skin) + ".png"), { 80, 80 }, 1, [colour](gfx::Painter& p) {
            p.setFillColor(colour);
            // The disc spans 58 to 78 across and 2 to 22 down, so its centre is (68, 12), and the
            // two strokes of the cross run 5 points either way from there. The rest of the canvas
            // is left unpainted so that the picture below stays visible.
            p.fillEllipse({ 58, 2, 20, 20 });
            p.setStrokeColor(gfx::Color::white());
            p.setLineWidth(2);
            p.strokeLine({ 63, 7 }, { 73, 17 });
            p.strokeLine({ 73, 7 }, { 63, 17 });
        });
    }
    // The customisation screens.
    ok &= drawPicture(dir / "arrow_rightgrey.png", { 10, 18 }, 1, [](gfx::Painter& p) {
        p.setStrokeColor(gfx::Color::fromRgb255(190, 190, 190));
        p.setLineWidth(2);
        // The two lines meet at (8, 9), halfway down the canvas, to form the point of the arrow.
        p.strokeLine({ 2, 2 }, { 8, 9 });
        p.strokeLine({ 8, 9 }, { 2, 16 });
    });
    ok &= drawPicture(dir / "noschool.png", { 160, 155 }, 2, [](gfx::Painter& p) {
        const auto grey = gfx::Color::fromRgb255(210, 210, 210);
        p.setFillColor(grey);
        p.beginPath();
        p.moveTo({ 80, 20 });
        p.addLineTo({ 130, 45 });
        p.addLineTo({ 30, 45 });
        p.closePath();
        p.fillPath();
        // The wall starts 5 points below the roof's base, leaving a gap that separates the two,
        // and is centred under it at x = 80.
        p.fillRect({ 40, 50, 80, 50 });
        p.setFillColor(gfx::Color::fromRgb255(248, 248, 248));
        // The door is painted over the wall in a near-white, not cut out of it, so it must come
        // after the wall and keeps its colour on whatever background the picture is shown.
        p.fillRect({ 72, 70, 16, 30 });
        drawWord(p, "还没有定制学校", { 0, 115, 160, 20 }, 13, gfx::Color::fromRgb255(170, 170, 170));
    });
    return ok;
}

// The questionnaire: the ranking arrows in the number badge's slate blue (buttons: pixel size)
// and the hint's icon, a white "!" on a disc of the hint's red.
bool drawAssessmentPictures(const std::filesystem::path& dir)
{
    const auto slate = gfx::Color::fromRgb255(84, 102, 139);
    bool ok = true;
    // One lambda draws both arrows, with up choosing the file name and the three corners. Both
    // triangles fill the same area, 2 to 14 across and 2 to 10 down, so the pair lines up side by
    // side.
    for (const bool up : { true, false })
        ok &= drawPicture(dir / (up ? "arrowup.png" : "arrowdown.png"), { 16, 12 }, 1, [slate, up](gfx::Painter& p) {
            p.setFillColor(slate);
            p.setStrokeColor(slate);
            p.setLineWidth(1.5);
            p.setLineJoin(gfx::LineJoin::Round);
            p.beginPath();
            p.moveTo(up ? gfx::Point { 8, 2 } : gfx::Point { 2, 2 });
            p.addLineTo(up ? gfx::Point { 14, 10 } : gfx::Point { 14, 2 });
            p.addLineTo(up ? gfx::Point { 2, 10 } : gfx::Point { 8, 10 });
            p.closePath();
            // Stroking in the fill colour adds 0.75 all round, and the round joins soften the
            // corners. The triangle is inset by 2 to leave room for that.
            p.fillAndStrokePath();
        });
    ok &= drawPicture(dir / "tipstit.png", { 18, 18 }, 2, [](gfx::Painter& p) {
        p.setFillColor(gfx::Color::fromRgb255(255, 0, 100));
        p.fillEllipse({ 1, 1, 16, 16 });
        p.setFillColor(gfx::Color::white());
        // The bar and the dot of the exclamation mark share the middle x = 9 of the disc: 8 + 1
        // and 7.9 + 1.1. The bar ends at 11.5 and the dot starts at 12, which leaves a narrow gap.
        p.fillRoundedRect({ 8, 4, 2, 7.5 }, 1);
        p.fillEllipse({ 7.9, 12, 2.2, 2.2 });
    });
    return ok;
}

// The report pages: the six job types' marks at the ends of the chart's axes (the type's
// word in white on a pill of its own colour) and "tip", the score callout over a bar, a
// rounded box with its point down so that the centred score sits above the bar's end.
bool drawReportPictures(const std::filesystem::path& dir)
{
    // The marks differ in height as well as colour, so the height is part of the row and the
    // drawing below derives its vertical measures from it. The width is 35 throughout.
    struct TypeMark {
        const char* file;
        const char* word;
        gfx::Color colour;
        double height;
    };
    const TypeMark marks[] = {
        { "tb01.png", "艺术", gfx::Color::fromRgb255(224, 96, 128), 20 },
        { "tb02.png", "事务", gfx::Color::fromRgb255(92, 132, 196), 20 },
        { "tb03.png", "研究", gfx::Color::fromRgb255(64, 160, 176), 18 },
        { "tb04.png", "操作", gfx::Color::fromRgb255(120, 150, 80), 18 },
        { "tb05.png", "经营", gfx::Color::fromRgb255(228, 140, 48), 18 },
        { "tb06.png", "社会", gfx::Color::fromRgb255(150, 104, 196), 18 },
    };
    bool ok = true;
    for (const auto& mark : marks)
        ok &= drawPicture(dir / mark.file, { 35, mark.height }, 2, [mark](gfx::Painter& p) {
            p.setFillColor(mark.colour);
            // The half-point inset on both sides makes the pill one point lower than the canvas,
            // and half of that is the radius: 9.5 for a height of 20 and 8.5 for 18.
            p.fillRoundedRect({ 0.5, 0.5, 34, mark.height - 1 }, (mark.height - 1) / 2);
            // The text box follows the height: its top is (20 - 13) / 2 - 0.5 = 3 for the taller
            // marks and 2 for the others, so the word keeps the same place relative to the middle.
            drawWord(p, mark.word, { 0, (mark.height - 13) / 2 - 0.5, 35, 14 }, 10.5, gfx::Color::white(), true);
        });
    ok &= drawPicture(dir / "tip.png", { 33, 20 }, 2, [](gfx::Painter& p) {
        const auto blue = gfx::Color::fromRgb255(62, 120, 160);
        p.setFillColor(blue);
        p.fillRoundedRect({ 0.5, 0.5, 32, 15 }, 3);
        p.beginPath();
        // The point starts at y = 15, half a point inside the box that ends at 15.5, so box and
        // point join without a seam. Its tip at x = 16.5 is the middle of the 33 wide canvas.
        p.moveTo({ 12.5, 15 });
        p.addLineTo({ 16.5, 19.5 });
        p.addLineTo({ 20.5, 15 });
        p.closePath();
        p.fillPath();
    });
    return ok;
}

// A radio mark of the resume choice: an empty ring, or a ring with a teal dot.
bool drawRadio(const std::filesystem::path& path, bool chosen)
{
    const gfx::Size size { 16, 16 };
    gfx::ImageContext context(size, false);
    auto& painter = context.painter();
    const gfx::Color teal = gfx::Color::fromRgb255(68, 163, 161);
    // The ring has the same place and width in both states and only the colour differs, so
    // choosing an entry does not shift the mark.
    painter.setStrokeColor(chosen ? teal : gfx::Color::fromRgb255(170, 170, 170));
    painter.setLineWidth(1.2);
    painter.strokeEllipse({ 1, 1, 14, 14 });
    if (chosen) {
        painter.setFillColor(teal);
        // A dot of radius 4 around (8, 8), the ring's own centre. The ring's inner edge is at
        // radius 6.4, so 2.4 points stay open between them.
        painter.fillEllipse({ 4, 4, 8, 8 });
    }
    return writePicture(context, path);
}

// The agreement box of the club panel: an empty square, or a filled one with a tick.
bool drawAgreeBox(const std::filesystem::path& path, bool ticked)
{
    const gfx::Size size { 18, 18 };
    gfx::ImageContext context(size, false);
    auto& painter = context.painter();
    const gfx::Color teal = gfx::Color::fromRgb255(68, 163, 161);
    if (ticked) {
        painter.setFillColor(teal);
        // Both states use the same square from 1 to 17 with radius 3. The tick is stroked after
        // the fill because it would otherwise be covered.
        painter.fillRoundedRect({ 1, 1, 16, 16 }, 3);
        painter.setStrokeColor(gfx::Color::white());
        painter.setLineWidth(2);
        painter.beginPath();
        painter.moveTo({ 4.5, 9 });
        painter.addLineTo({ 8, 12.5 });
        painter.addLineTo({ 13.5, 5.5 });
        painter.strokePath();
    } else {
        painter.setStrokeColor(gfx::Color::fromRgb255(170, 170, 170));
        painter.setLineWidth(1.2);
        // Half of the 1.2 line lies outside the square, so the outline reaches from 0.4 to 17.6
        // and still fits the 18 point canvas.
        painter.strokeRoundedRect({ 1, 1, 16, 16 }, 3);
    }
    return writePicture(context, path);
}

// The banner of a panel card: a coloured band with a round seal and one line of text.
bool drawBanner(const std::filesystem::path& path, const std::string& line, gfx::Color from, gfx::Color seal)
{
    const gfx::Size size { 280, 80 };
    // Here the second argument is true, as it is for the other pictures that begin by painting
    // their whole canvas. Pictures with unpainted corners pass false.
    gfx::ImageContext context(size, true);
    auto& painter = context.painter();
    painter.setFillColor(from);
    painter.fillRect({ 0, 0, size.width, size.height });
    painter.setFillColor(gfx::Color::white().withAlpha(0.12));
    // Two faint white discs as decoration, running off the canvas at the top right and the bottom
    // left. They come before the seal and the text so that these stay at full strength.
    painter.fillEllipse({ 200, -40, 120, 120 });
    painter.fillEllipse({ -30, 40, 90, 90 });
    painter.setFillColor(seal);
    // The seal is centred at (44, 40), the middle of the band's height, and the tick's three
    // points are placed around that centre.
    painter.fillEllipse({ 22, 18, 44, 44 });
    painter.setStrokeColor(gfx::Color::white());
    painter.setLineWidth(3);
    painter.beginPath();
    painter.moveTo({ 33, 40 });
    painter.addLineTo({ 41, 48 });
    painter.addLineTo({ 56, 31 });
    painter.strokePath();
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(17);
    style.color = gfx::Color::white();
    style.maxLines = 1;
    // The text box begins at 78, 12 points to the right of the seal's edge at 66, and ends at 274.
    // No alignment is set here, so the default of TextStyle applies. A line too long for the width
    // is held to one line.
    painter.drawText(line, { 78, 29, 196, 24 }, style);
    return writePicture(context, path);
}

// The applied mark of the batch list: "已投" in grey on an outlined pill.
bool drawAppliedMark(const std::filesystem::path& path)
{
    const gfx::Size size { 33, 18 };
    gfx::ImageContext context(size, false);
    auto& painter = context.painter();
    const gfx::Color grey = gfx::Color::fromRgb255(160, 160, 160);
    painter.setStrokeColor(grey);
    painter.setLineWidth(1);
    // The outline is inset by half its width, so the line covers the outer points of the 33 by 18
    // canvas in full.
    painter.strokeRoundedRect({ 0.5, 0.5, 32, 17 }, 3);
    gfx::TextStyle style;
    style.font = gfx::Font::helvetica(10);
    style.color = grey;
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText("已投递", { 0, 2.5, size.width, size.height }, style);
    return writePicture(context, path);
}

// The eye of "谁看过我": an almond outline with its iris, in the hub's gold.
bool drawWhoSeeMeIcon(const std::filesystem::path& path)
{
    gfx::ImageContext context({ 20, 20 }, false);
    auto& painter = context.painter();
    const auto gold = gfx::Color::fromRgb255(233, 174, 32);
    painter.setStrokeColor(gold);
    painter.setLineWidth(1.6);
    painter.beginPath();
    painter.moveTo({ 1.5, 10 });
    // The lids mirror each other about y = 10. The upper curve peaks at (10 + 3 × 3.5 + 3 × 3.5 +
    // 10) / 8 = 5.125, which leaves room for the iris that starts at 6.8.
    painter.addCurveTo({ 6, 3.5 }, { 14, 3.5 }, { 18.5, 10 });
    painter.addCurveTo({ 14, 16.5 }, { 6, 16.5 }, { 1.5, 10 });
    painter.closePath();
    painter.strokePath();
    painter.setFillColor(gold);
    painter.fillEllipse({ 6.8, 6.8, 6.4, 6.4 });
    painter.setFillColor(gfx::Color::white());
    // A small highlight in the upper right part of the iris. It has to be the last shape, since
    // the iris would hide it.
    painter.fillEllipse({ 10.2, 7.8, 1.8, 1.8 });
    return writePicture(context, path);
}

// The resume row's icon: a page with a folded corner and three text lines.
bool drawResumeIcon(const std::filesystem::path& path)
{
    gfx::ImageContext context({ 20, 20 }, false);
    auto& painter = context.painter();
    const auto blue = gfx::Color::fromRgb255(59, 130, 230);
    painter.setStrokeColor(blue);
    painter.setLineWidth(1.5);
    painter.beginPath();
    painter.moveTo({ 4, 1.5 });
    painter.addLineTo({ 12.5, 1.5 });
    // The slanted edge from (12.5, 1.5) to (16.5, 5.5) takes 4 points off the corner. The left
    // side has no line of its own: closePath draws it.
    painter.addLineTo({ 16.5, 5.5 });
    painter.addLineTo({ 16.5, 18.5 });
    painter.addLineTo({ 4, 18.5 });
    painter.closePath();
    painter.strokePath();
    // The lines are 3.5 apart and use the blue and the width still set from the outline. The first
    // lies at y = 8, below the cut corner.
    for (double y : { 8.0, 11.5, 15.0 })
        painter.strokeLine({ 7, y }, { 13.5, y });
    return writePicture(context, path);
}

// The banner of the "谁看过我" membership offer: gold with an eye and the offer's name.
bool drawWhoSeeMeBanner(const std::filesystem::path& path)
{
    const gfx::Size size { 280, 80 };
    gfx::ImageContext context(size, true);
    auto& painter = context.painter();
    painter.setFillColor(gfx::Color::fromRgb255(250, 236, 200));
    // The whole canvas is filled first, and the strip of 6 points along the top edge is then
    // painted over it.
    painter.fillRect({ 0, 0, size.width, size.height });
    painter.setFillColor(gfx::Color::fromRgb255(233, 174, 32));
    painter.fillRect({ 0, 0, size.width, 6 });
    painter.setStrokeColor(gfx::Color::fromRgb255(200, 140, 20));
    painter.setLineWidth(3);
    painter.beginPath();
    painter.moveTo({ 24, 42 });
    painter.addCurveTo({ 38, 22 }, { 62, 22 }, { 76, 42 });
    painter.addCurveTo({ 62, 62 }, { 38, 62 }, { 24, 42 });
    painter.closePath();
    painter.strokePath();
    painter.setFillColor(gfx::Color::fromRgb255(200, 140, 20));
    // The iris has its centre at (41 + 9, 33 + 9) = (50, 42), midway between the corners of the
    // eye at x = 24 and 76.
    painter.fillEllipse({ 41, 33, 18, 18 });
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(20);
    style.color = gfx::Color::fromRgb255(120, 80, 10);
    style.maxLines = 1;
    painter.drawText("谁看过我", { 96, 18, 170, 26 }, style);
    // Only the font is replaced. The brown colour and the limit of one line carry over from the
    // title to the smaller line.
    style.font = gfx::Font::helvetica(12);
    painter.drawText("金领会员特权", { 96, 48, 170, 18 }, style);
    return writePicture(context, path);
}

// The empty recommended-jobs list: a grey posting card under a teal star.
bool drawNoRecommend(const std::filesystem::path& path)
{
    const gfx::Size size { 180, 165 };
    gfx::ImageContext context(size, false);
    auto& painter = context.painter();
    painter.setFillColor(gfx::Color::fromRgb255(236, 236, 236));
    // The disc, the card and the star share the vertical axis x = 90, so moving one sideways means
    // moving the others too.
    painter.fillEllipse({ 20, 8, 140, 140 });
    painter.setFillColor(gfx::Color::white());
    painter.fillRoundedRect({ 50, 40, 80, 96 }, 6);
    painter.setStrokeColor(gfx::Color::fromRgb255(200, 200, 200));
    painter.setLineWidth(2);
    painter.strokeRoundedRect({ 50, 40, 80, 96 }, 6);
    painter.setFillColor(gfx::Color::fromRgb255(210, 210, 210));
    // Four bars stand in for text, with tops at 72, 86, 100 and 114. The last is 34 wide instead
    // of 56, like the short end of a paragraph. The first begins at 72 to stay clear of the star,
    // whose lower points reach about y = 62.
    for (int i = 0; i < 4; ++i)
        painter.fillRoundedRect({ 62, 72 + i * 14.0, i == 3 ? 34.0 : 56.0, 6 }, 3);
    // A five-pointed star over the card's top edge.
    const gfx::Point centre { 90, 46 };
    painter.setFillColor(gfx::Color::fromRgb255(0, 195, 195));
    painter.beginPath();
    // Ten corners alternate between the outer radius 20 (even i) and the inner radius 8.5 (odd i),
    // which gives five points.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 20 : 8.5;
        // Starts at -π/2, straight up because y grows downwards, and moves on by π/5, or 36
        // degrees, per corner. Corner 0 is (90, 46 - 20) = (90, 26), corner 1 about (95, 39.1),
        // and corner 5 lies straight below the centre at (90, 54.5).
        const double angle = -1.5707963267948966 + i * 0.6283185307179586;
        const gfx::Point at { centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle) };
        // The first corner opens the path and the others extend it. The edge from the tenth corner
        // back to the first comes from closePath.
        if (i == 0)
            painter.moveTo(at);
        else
            painter.addLineTo(at);
    }
    painter.closePath();
    painter.fillPath();
    return writePicture(context, path);
}

// A sample company's logo: its first character in white on a square of its colour.
bool drawLogo(const std::filesystem::path& path, const std::string& word, gfx::Color colour)
{
    const gfx::Size size { 40, 40 };
    gfx::ImageContext context(size, true);
    auto& painter = context.painter();
    painter.setFillColor(colour);
    // The square is filled to its edges without rounding, so the logo has no unpainted corners.
    painter.fillRect({ 0, 0, size.width, size.height });
    gfx::TextStyle style;
    style.font = gfx::Font::helveticaBold(22);
    style.color = gfx::Color::white();
    style.alignment = gfx::TextAlignment::Center;
    style.maxLines = 1;
    painter.drawText(word, { 0, 7, size.width, 28 }, style);
    return writePicture(context, path);
}

// The logos of the companies that viewed the sample resume.
bool drawViewerLogos(const std::filesystem::path& web)
{
    struct Logo {
        const char* file;
        const char* word;
        gfx::Color colour;
    };
    // The rows are matched to the fields by position: file name, character, background colour.
    const Logo logos[] = {
        { "ent-logo-1.png", "星", gfx::Color::fromRgb255(59, 130, 230) },
        { "ent-logo-2.png", "蓝", gfx::Color::fromRgb255(20, 160, 170) },
        { "ent-logo-3.png", "青", gfx::Color::fromRgb255(46, 170, 110) },
        { "ent-logo-4.png", "远", gfx::Color::fromRgb255(240, 140, 40) },
    };
    // Stops at the first logo that fails. The target folder is used as given and is not created
    // here.
    for (const auto& logo : logos) {
        if (!drawLogo(web / logo.file, logo.word, logo.colour))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // argc counts the program name, so 2 means the resources folder alone and 3 adds the web
    // folder. A wrong call exits with 2, which scripts can tell from the 1 of a failed picture.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: draw-pictures RESOURCES-DIR [WEB-IMAGES-DIR]\n");
        return 2;
    }
    // This folder has to exist already: the badges are written straight into it before a subfolder
    // is created.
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
        { "laber4.png", "家教", gfx::Color::fromRgb255(140, 90, 210) },
    };
    // A failure here names the exact file and ends the program before the later pictures are
    // attempted. Badges written up to then remain.
    for (const auto& badge : badges) {
        if (!drawBadge(dir / badge.file, badge.word, badge.colour)) {
            std::fprintf(stderr, "draw-pictures: cannot write %s\n", (dir / badge.file).c_str());
            return 1;
        }
    }
    // Pairs a file name with a plain function pointer, so just functions whose sole parameter is
    // the path fit in this table. Those that need a text or a colour are called elsewhere.
    struct Drawn {
        const char* file;
        bool (*draw)(const std::filesystem::path&);
    };
    const Drawn drawn[] = {
        { "icon_whoseeme.png", drawWhoSeeMeIcon },
        { "icon_myresume.png", drawResumeIcon },
        { "delivery_who_seen_me.png", drawWhoSeeMeBanner },
        { "no_recommend.png", drawNoRecommend },
    };
    for (const auto& picture : drawn) {
        if (!picture.draw(dir / picture.file)) {
            std::fprintf(stderr, "draw-pictures: cannot write %s\n", (dir / picture.file).c_str());
            return 1;
        }
    }
    if (!drawCompanyPictures(dir / "company")) {
        std::fprintf(stderr, "draw-pictures: cannot write the company pictures\n");
        return 1;
    }
    // The argc test comes first because argv[2] is a null pointer when the web folder is left out.
    // Without that folder the step is skipped and does not count as a failure.
    if (argc == 3 && !drawViewerLogos(argv[2])) {
        std::fprintf(stderr, "draw-pictures: cannot write the viewers' logos\n");
        return 1;
    }
    if (argc == 3 && !drawWebPictures(argv[2])) {
        std::fprintf(stderr, "draw-pictures: cannot write the sample web pictures\n");
        return 1;
    }
    if (!drawCommunityPictures(dir / "community")) {
        std::fprintf(stderr, "draw-pictures: cannot write the community pictures\n");
        return 1;
    }
    // The campus folder must be there beforehand, as must the assessment folder used further down.
    // Neither function creates its folder, and writing into a missing one fails.
    if (!drawCampusPictures(dir / "campus")) {
        std::fprintf(stderr, "draw-pictures: cannot write the campus pictures\n");
        return 1;
    }
    if (!drawReportPictures(dir / "assessment")) {
        std::fprintf(stderr, "draw-pictures: cannot write the report pictures\n");
        return 1;
    }
    // Shares its folder with the report pictures. The two sets have different file names, so
    // neither overwrites the other.
    if (!drawAssessmentPictures(dir / "assessment")) {
        std::fprintf(stderr, "draw-pictures: cannot write the assessment pictures\n");
        return 1;
    }
    // The apply flow's pictures have a folder of their own.
    const std::filesystem::path apply = dir / "apply";
    std::error_code ignored;
    // The overload with an error code does not throw. Its result is not looked at because a folder
    // that could not be made shows up right after, when the first picture in it cannot be written.
    std::filesystem::create_directories(apply, ignored);
    const gfx::Color gold = gfx::Color::fromRgb255(233, 174, 32);
    const gfx::Color teal = gfx::Color::fromRgb255(68, 163, 161);
    // Evaluated from left to right and stopped at the first failure, so a false result means that
    // the pictures after the failed one were not drawn in this run.
    const bool applyDrawn = drawRadio(apply / "jobfunc_circle.png", false) && drawRadio(apply / "jobfunc_1.png", true)
        && drawAgreeBox(apply / "ico_input_agreeoff.png", false) && drawAgreeBox(apply / "ico_input_agreeon.png", true)
        && drawBanner(apply / "delivery_success.png", "投递成功！", teal, gfx::Color::fromRgb255(46, 140, 138))
        && drawBanner(apply / "delivery_success_glod.png", "投递成功！", gold, gfx::Color::fromRgb255(205, 148, 18))
        && drawBanner(apply / "resume_delivery.png", "简历批量投递", gold, gfx::Color::fromRgb255(205, 148, 18))
        && drawAppliedMark(apply / "throwd.png")
        && drawBanner(apply / "delivery_tracking.png", "简历投递跟踪", gold, gfx::Color::fromRgb255(205, 148, 18));
    if (!applyDrawn) {
        std::fprintf(stderr, "draw-pictures: cannot write the apply pictures into %s\n", apply.c_str());
        return 1;
    }
    return 0;
}
