#pragma once

#include <string>

namespace ui {
class View;
}

// The parts both question views open with: the grey band on top and the round number badge.
namespace QuestionParts {

void addBandAndBadge(ui::View& question, double width, const std::string& number);
// The radio picture of the stored skin: "radio_on_1" for a signed-out user or a skin that is
// not 1 to 4.
std::string selectedRadioName();

} // namespace QuestionParts
