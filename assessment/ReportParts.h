#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/TextInput.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Label;
class LinkLabel;
class View;
} // namespace ui

// The pieces every report page is stacked from. Ranges count UTF-16 units.
namespace ReportParts {

inline constexpr std::string_view kNoReport = "暂无测评报告";
gfx::Color accent();

// A paragraph: a wrapping link label of dark grey Helvetica of `fontSize`, line spacing 4, drawn
// from the top, 21 high until its text is set.
std::shared_ptr<ui::LinkLabel> paragraph(double x, double y, double width, double fontSize = 15);
// Shows `text` with the ranges in the accent colour and fits the label's height to the text at
// its width; returns the label's bottom.
double setParagraphText(ui::LinkLabel& label, const std::string& text, const std::vector<ui::TextRange>& accents = {});
// A paragraph added to `parent` with its text set; returns its bottom.
double addParagraph(ui::View& parent, double x, double y, double width, const std::string& text,
                    const std::vector<ui::TextRange>& accents = {}, double fontSize = 15);

// The advice that ends the score pages: one paragraph per line of `text` (empty lines too, of no
// height), the first at `y` and each next 10 below the last; returns where the share button goes,
// 30 below the last paragraph.
double addAdvice(ui::View& page, double y, double width, const std::string& text);

// A one-line label on a clear background; black unless a colour is given.
std::shared_ptr<ui::Label> heading(ui::View& parent, const gfx::Rect& frame, std::string text, bool bold,
                                   double fontSize, std::optional<gfx::Color> colour = std::nullopt);
// The introduction both score pages open with: the title in the accent at (10, 15), the
// paragraphs under it 15 apart, and a rule 15 below them; returns the rule's bottom.
double addIntroduction(ui::View& page, double width, const std::string& title, const std::vector<std::string>& paragraphs);

// The thin grey rule across the page at `y`; returns its bottom.
double addSeparator(ui::View& parent, double y, double width);

// The score bar of a card: a track at (20, `trackTop`) across the card less 20 on each side, a
// fill of `score` ÷ `maximum` of it, and the "tip" callout showing `scoreText` over the fill's
// end. A maximum that is not positive draws an empty fill and no callout.
void addScoreBar(ui::View& card, double trackTop, double score, double maximum, const std::string& scoreText);

// From the text's start up to and including its first "："; nothing without one.
std::optional<ui::TextRange> throughFirstColon(std::string_view text);
// A decimal text read as a number the way the report's scores are: its leading number, else 0.
double numberOf(const std::string& text);

// The page shown when a report lacks what its page needs: the text centred on the page.
void showNoReport(ui::View& page);

} // namespace ReportParts
