#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/PangoTextMeasurer.h"
#include "bench/LibpngPass.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A job row's title line: 40 characters of Chinese, Latin and digits.
const std::string mixedText = "招聘Java开发工程师（北京）5-8k 本科 2年经验 五险一金 周末双休 ok";

void measureMixedText(benchmark::State& state)
{
    const auto measurer = gfx::PangoTextMeasurer::shared();
    const gfx::Font font = gfx::Font::helvetica(15);
    measurer->sizeOfText(mixedText, font, 270); // loads the fonts
    for (auto _ : state)
        benchmark::DoNotOptimize(measurer->sizeOfText(mixedText, font, 270));
}
BENCHMARK(measureMixedText);

void measureMixedTextOnOneLine(benchmark::State& state)
{
    const auto measurer = gfx::PangoTextMeasurer::shared();
    const gfx::Font font = gfx::Font::helveticaBold(17);
    measurer->sizeOfLine(mixedText, font);
    for (auto _ : state)
        benchmark::DoNotOptimize(measurer->sizeOfLine(mixedText, font));
}
BENCHMARK(measureMixedTextOnOneLine);

// A text never measured before against the same text measured again (a table reload).
void measureTextFirstTime(benchmark::State& state)
{
    const auto measurer = gfx::PangoTextMeasurer::shared();
    const gfx::Font font = gfx::Font::helvetica(15);
    measurer->sizeOfText(mixedText, font, 270);
    long long serial = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(measurer->sizeOfText(mixedText + std::to_string(++serial), font, 270));
}
BENCHMARK(measureTextFirstTime);

void measureTextAgain(benchmark::State& state)
{
    const auto measurer = gfx::PangoTextMeasurer::shared();
    const gfx::Font font = gfx::Font::helvetica(15);
    const std::string text = mixedText + "1";
    measurer->sizeOfText(text, font, 270);
    for (auto _ : state)
        benchmark::DoNotOptimize(measurer->sizeOfText(text, font, 270));
}
BENCHMARK(measureTextAgain);

// A list screen: 50 filled rectangles and 20 runs of text on a 320 × 568 screen at scale 2.
void paintScreenScene(gfx::ImageContext& context, double height)
{
    const gfx::TextStyle title{.font = gfx::Font::helveticaBold(16), .color = gfx::Color::fromRgb255(49, 57, 70)};
    const gfx::TextStyle detail{.font = gfx::Font::helvetica(13), .color = gfx::Color::gray(), .lineBreak = gfx::LineBreakMode::TruncateTail, .maxLines = 1};
    gfx::Painter& painter = context.painter();
    painter.setFillColor(gfx::Color::fromRgb255(248, 248, 248));
    painter.fillRect({0, 0, 320, height});
    for (int i = 0; i < 50; ++i) {
        painter.setFillColor(gfx::Color::fromRgb255(i * 5 % 256, 187, 218, i % 2 == 0 ? 1 : 0.5));
        painter.fillRect({static_cast<double>(i % 5) * 64, static_cast<double>(i / 5) * 56, 60, 52});
    }
    for (int i = 0; i < 20; ++i) {
        const double y = 8 + i * 28;
        painter.drawText(i % 2 == 0 ? mixedText : "Beijing · 5-8k · Bachelor", {12, y, 296, 24}, i % 2 == 0 ? detail : title);
    }
}

gfx::Image screenScene(double height = 568, bool copied = true)
{
    gfx::ImageContext context({320, height}, true, gfx::ImageContext::screenScale);
    paintScreenScene(context, height);
    return copied ? context.image() : context.takeImage();
}

void drawScreenScene(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(screenScene());
}
BENCHMARK(drawScreenScene)->Unit(benchmark::kMillisecond);

// The screenshot of a full 640 × 1136 screen as the client writes it (from the surface it was
// drawn into, into a buffer and working memory kept from shot to shot), beside its anchor: one
// libpng pass at zlib level 1 over the same pixels already laid out as RGB rows.
void screenshotPng(benchmark::State& state)
{
    gfx::ImageContext context({320, 568}, true, gfx::ImageContext::screenScale);
    paintScreenScene(context, 568);
    gfx::Image::Bytes png;
    for (auto _ : state) {
        if (!context.pngDataInto(png)) {
            state.SkipWithError("the picture was not encoded");
            break;
        }
        benchmark::DoNotOptimize(png);
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(screenshotPng)->Unit(benchmark::kMillisecond);

// A picture encoded once, as a shared picture is: fresh buffers and working memory.
void pictureOncePng(benchmark::State& state)
{
    const gfx::Image screen = screenScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.pngData());
}
BENCHMARK(pictureOncePng)->Unit(benchmark::kMillisecond);

// A whole `shot`: the screen drawn into a fresh surface, its picture taken (argument 0: copied
// out of the surface as before; 1: handed over) and written as PNG. Its anchor is one libpng
// level-1 pass below.
void shotIncludingTheSnapshot(benchmark::State& state)
{
    const bool copied = state.range(0) == 0;
    for (auto _ : state) {
        auto png = screenScene(568, copied).pngData();
        benchmark::DoNotOptimize(png);
    }
}
BENCHMARK(shotIncludingTheSnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void rawLibpngLevel1(benchmark::State& state)
{
    const gfx::Image screen = screenScene();
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t pixel : screen.pixels()) {
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel));
    }
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        if (!libpng_pass::encodeLevel1(rgb.data(), screen.pixelWidth(), screen.pixelHeight(), static_cast<int>(state.range(0)), &out)) {
            state.SkipWithError("libpng failed");
            break;
        }
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
// How the screenshot was written before: every channel un-premultiplied by a division, then
// libpng's simplified writer at its default level run twice, once only to learn the size.
void screenshotPngAsBefore(benchmark::State& state)
{
    const gfx::Image screen = screenScene();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(screen.pixels().size() * 3);
        for (std::uint32_t pixel : screen.pixels()) {
            const std::uint32_t alpha = pixel >> 24;
            auto straight = [alpha](std::uint32_t channel) {
                return static_cast<std::uint8_t>(alpha == 0 ? 0 : std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
            };
            rgb.push_back(straight(pixel >> 16 & 0xff));
            rgb.push_back(straight(pixel >> 8 & 0xff));
            rgb.push_back(straight(pixel & 0xff));
        }
        png_image info {};
        info.version = PNG_IMAGE_VERSION;
        info.width = static_cast<png_uint_32>(screen.pixelWidth());
        info.height = static_cast<png_uint_32>(screen.pixelHeight());
        info.format = PNG_FORMAT_RGB;
        png_alloc_size_t length = 0;
        png_image_write_to_memory(&info, nullptr, &length, 0, rgb.data(), 0, nullptr);
        std::vector<std::uint8_t> out(length);
        png_image_write_to_memory(&info, out.data(), &length, 0, rgb.data(), 0, nullptr);
        size = length;
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(screenshotPngAsBefore)->Unit(benchmark::kMillisecond);

// The filter the client uses, and libpng's own adaptive choice.
BENCHMARK(rawLibpngLevel1)->Arg(PNG_FILTER_SUB)->Arg(PNG_ALL_FILTERS)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
