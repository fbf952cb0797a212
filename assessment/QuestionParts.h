#pragma once

#include <string>

namespace ui {
class View;
}

// The parts both question views open with: the grey band on top and the round number badge.
namespace QuestionParts {

void addBandAndBadge(ui::View& question, double width, const std::string& number);
// Points, in fractions: the text in "Helvetica-Bold" of `fontSize` wrapped by words at `width`.
double boldTextHeight(const std::string& text, double fontSize, double width);
// The radio picture of the stored skin: "radio_on_1" for a signed-out user or a skin that is
// not 1 to 4.
std::string selectedRadioName();

} // namespace QuestionParts
