/*
 * Builds the view of one question and keeps track of the picked option. The init method has to run
 * first: it places the title, stacks one row per option below it and records the total height for
 * whoever lays out the view. Each radio button's tag is kRadioTag plus its row, and that tag is
 * the only link between button and option: radio() uses it to find a button, selectBtnClick to
 * turn the tapped button back into a row index.
 */
#include "assessment/ChoiceQuestion.h"

#include "assessment/QuestionParts.h"
#include "core/ButtonResponseArea.h"
#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

const gfx::Color kChoiceTextGrey = gfx::Color::fromRgb255(85, 85, 85);
constexpr double kChoiceRowPitch = 45;

} // namespace

std::shared_ptr<ChoiceQuestion> ChoiceQuestion::create(const gfx::Rect& frame)
{
    return std::make_shared<ChoiceQuestion>(frame);
}

// Newer systems get the measured height as it is; older ones get it rounded up to a whole point,
// so 38.2 becomes 39.
float ChoiceQuestion::heightForStringFontSizeAndWidth(const std::string& text, double fontSize, double width)
{
    const double measured = QuestionParts::boldTextHeight(text, fontSize, width);
    // The version is read in single precision, as the base screen reads it.
    const auto version = static_cast<float>(fnd::Device::current().systemVersionNumber());
    // In single precision 7.1 is about 7.0999999, which is below the double 7.1, so version 7.1
    // itself still takes the rounding path.
    if (static_cast<double>(version) >= 7.1)
        return static_cast<float>(measured);
    return static_cast<float>(std::ceil(measured));
}

// A second call would clear the answer but remove no subview, leaving two sets of rows with the
// same tags.
void ChoiceQuestion::initQuestionNumTitleQuestionQuestionType(const std::string& number, const std::string& title,
                                                              const std::vector<std::string>& options,
                                                              int questionType)
{
    const double width = ui::Screen::main().bounds().width();
    numOfDic_ = static_cast<int>(options.size());
    isSelect_ = false;
    selectNum_.reset();
    setBackgroundColor(gfx::Color::white());
    QuestionParts::addBandAndBadge(*this, width, number);

    // Font size 16 and width 260 are also the label's own, so a change to one must be made in both
    // places.
    const double titleHeight = heightForStringFontSizeAndWidth(title, 16, 260);
    titleLab_ = ui::Label::create({ 45, 10, 260, titleHeight + 15 });
    titleLab_->setText(title);
    titleLab_->setFont(gfx::Font::helveticaBold(16));
    titleLab_->setTextColor(kChoiceTextGrey);
    titleLab_->setBackgroundColor(gfx::Color::clear());
    titleLab_->setLineBreakMode(gfx::LineBreakMode::CharWrap);
    titleLab_->setNumberOfLines(0);
    addSubview(titleLab_);

    const double top = titleLab_->frame().maxY();
    // This height stands when there are no options; otherwise each row replaces it. With `top` at
    // 60 and three options, the last row starts at 150, its label ends at 190 and the height
    // becomes 195.
    selfViewHeight_ = top + 5;
    const auto off = Common::packagePicture("radio_off");
    const auto on = Common::packagePicture(QuestionParts::selectedRadioName());
    std::weak_ptr<ChoiceQuestion> weakSelf = std::static_pointer_cast<ChoiceQuestion>(sharedView());
    for (int i = 0; i < numOfDic_; ++i) {
        const double rowY = top + kChoiceRowPitch * i;
        auto divider = ui::View::create({ 0, rowY, width, 0.5 });
        divider->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
        addSubview(divider);

        auto option = ui::Label::create({ 15, rowY + 5, 200, 35 });
        option->setText(options[static_cast<std::size_t>(i)]);
        option->setFont(gfx::Font::helvetica(14));
        option->setTextColor(kChoiceTextGrey);
        option->setBackgroundColor(gfx::Color::clear());
        addSubview(option);

        auto radio = ui::Button::create(ui::ButtonType::Custom, { width - 40, option->frame().y() + 4, 23, 23 });
        radio->setImage(off, ui::ControlState::Normal);
        radio->setImage(on, ui::ControlState::Selected);
        radio->setTag(kRadioTag + i);
        // The circle shows no text: it answers to its question's number and its option.
        radio->setAccessibilityLabel(number + " " + options[static_cast<std::size_t>(i)]);
        radio->addTarget(weakSelf, [weakSelf](ui::Control& control) {
            if (auto self = weakSelf.lock())
                self->selectBtnClick(static_cast<ui::Button&>(control));
        }, ui::ControlEvent::TouchUpInside);
        setResponseEdgeWithTopRightBottomLeft(*radio, 3, 30, 3, 10);
        // End captions keep a hidden button, so the tags do not shift: of five rows, 1 to 3 can be
        // picked and report "1" to "3".
        if (questionType == kEndCaptionsType && (i == 0 || i == numOfDic_ - 1))
            radio->setHidden(true);
        addSubview(radio);
        selfViewHeight_ = option->frame().maxY() + 5;
    }
}

// Gives null when no view has the tag or the view is not a button, so callers must test the
// result.
std::shared_ptr<ui::Button> ChoiceQuestion::radio(int row)
{
    return std::dynamic_pointer_cast<ui::Button>(viewWithTag(kRadioTag + row));
}

void ChoiceQuestion::selectBtnClick(ui::Button& button)
{
    // All rows are cleared before the tapped one is set, so tapping the picked row again leaves it
    // picked.
    for (int i = 0; i < numOfDic_; ++i)
        if (auto other = radio(i))
            other->setSelected(false);
    button.setSelected(true);
    isSelect_ = true;
    // Tag 1113 gives row "2".
    selectNum_ = std::to_string(button.tag() - kRadioTag);
}
