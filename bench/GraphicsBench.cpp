#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/PangoTextMeasurer.h"

#include <benchmark/benchmark.h>

#include <string>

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

// A list screen: 50 filled rectangles and 20 runs of text on a 320 × 568 screen at scale 2.
void drawScreenScene(benchmark::State& state)
{
    const gfx::TextStyle title{.font = gfx::Font::helveticaBold(16), .color = gfx::Color::fromRgb255(49, 57, 70)};
    const gfx::TextStyle detail{.font = gfx::Font::helvetica(13), .color = gfx::Color::gray(), .lineBreak = gfx::LineBreakMode::TruncateTail, .maxLines = 1};
    for (auto _ : state) {
        gfx::ImageContext context({320, 568}, true, gfx::ImageContext::screenScale);
        gfx::Painter& painter = context.painter();
        painter.setFillColor(gfx::Color::fromRgb255(248, 248, 248));
        painter.fillRect({0, 0, 320, 568});
        for (int i = 0; i < 50; ++i) {
            painter.setFillColor(gfx::Color::fromRgb255(i * 5 % 256, 187, 218, i % 2 == 0 ? 1 : 0.5));
            painter.fillRect({static_cast<double>(i % 5) * 64, static_cast<double>(i / 5) * 56, 60, 52});
        }
        for (int i = 0; i < 20; ++i) {
            const double y = 8 + i * 28;
            painter.drawText(i % 2 == 0 ? mixedText : "Beijing · 5-8k · Bachelor", {12, y, 296, 24}, i % 2 == 0 ? detail : title);
        }
        benchmark::DoNotOptimize(context.image());
    }
}
BENCHMARK(drawScreenScene)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
