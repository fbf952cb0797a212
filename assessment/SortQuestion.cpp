/*
 * Builds a ranking question from a title and a list of options, then lets each press of an arrow
 * exchange two neighbouring rows. Frames, row tags and arrow tags are exchanged together, so a tag
 * leads to whatever stands at a position now, and the result is read by walking the row tags from
 * the top. The enabled state of the arrows moves along with them: the top row's up arrow and the
 * bottom row's down arrow stay disabled. The view has to be filled before a move or a reading
 * means anything.
 */
#include "assessment/SortQuestion.h"

#include "assessment/AssessmentTable.h"
#include "assessment/QuestionParts.h"
#include "core/Common.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

#include <cmath>

namespace {

const gfx::Color kSortTextGrey = gfx::Color::fromRgb255(85, 85, 85);
constexpr double kSortRowPitch = 35;

} // namespace

std::shared_ptr<SortQuestion> SortQuestion::create(const gfx::Rect& frame)
{
    return std::make_shared<SortQuestion>(frame);
}

float SortQuestion::heightForStringFontSizeAndWidth(const std::string& text, double fontSize, double width)
{
    // Rounds up, not to the nearest: 33.2 points become 34, so a frame of this height does not cut
    // the text.
    return static_cast<float>(std::ceil(QuestionParts::boldTextHeight(text, fontSize, width)));
}

void SortQuestion::initSortQuestionTitleDic(const std::string& number, const std::string& title,
                                            const std::vector<std::string>& options)
{
    const double width = ui::Screen::main().bounds().width();
    // Must be stored before count() is used below. Moves leave this list in its first order; the
    // current order lives only in the row tags.
    orginalDic_ = options;
    setBackgroundColor(gfx::Color::white());
    QuestionParts::addBandAndBadge(*this, width, number);

    titleView_ = ui::TextView::create({ 45, 10, 250, heightForStringFontSizeAndWidth(title, 14, 280) + 20.0 });
    titleView_->setText(title);
    titleView_->setFont(gfx::Font::helveticaBold(16));
    titleView_->setTextColor(kSortTextGrey);
    titleView_->setUserInteractionEnabled(false);
    // Measured at 14 points over 280 the frame can be short of the 16-point text in 250, which
    // would cut the title's last line: it takes at least its text's own height.
    const double fitted = titleView_->sizeThatFits({ 250, 0 }).height;
    if (fitted > titleView_->frame().height())
        titleView_->setFrame({ 45, 10, 250, fitted });
    addSubview(titleView_);

    // Read only after the title has its final frame, because the rows hang from its lower edge.
    // With no options the view ends 5 points below it.
    const double top = titleView_->frame().maxY();
    selfViewHeight_ = top + 5;
    const auto up = Common::packagePicture("arrowup");
    const auto down = Common::packagePicture("arrowdown");
    // The handlers hold the view weakly: the view owns its rows, the rows their buttons and the
    // buttons these handlers, so a strong pointer would close a cycle and keep the view alive.
    std::weak_ptr<SortQuestion> weakSelf = std::static_pointer_cast<SortQuestion>(sharedView());
    auto arrow = [&weakSelf](ui::View& row, const gfx::Rect& frame, const std::optional<gfx::Image>& picture,
                             double inset, int tag, void (SortQuestion::*action)(ui::Button&)) {
        auto button = ui::Button::create(ui::ButtonType::Custom, frame);
        button->setImage(picture);
        button->setImageEdgeInsets({ .top = 0, .left = inset, .bottom = 0, .right = inset });
        button->setTag(tag);
        button->addTarget(weakSelf, [weakSelf, action](ui::Control& control) {
            if (auto self = weakSelf.lock())
                ((*self).*action)(static_cast<ui::Button&>(control));
        }, ui::ControlEvent::TouchUpInside);
        row.addSubview(button);
        return button;
    };
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // With three options the last row starts at top + 70, its label ends at top + 100, and the
        // height comes to top + 105, three full pitches.
        const double rowY = top + kSortRowPitch * i;
        auto divider = ui::View::create({ 0, rowY, width, 0.5 });
        divider->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
        addSubview(divider);

        auto row = ui::Label::create({ 15, rowY + 5, 290, 25 });
        row->setText(options[static_cast<std::size_t>(i)]);
        row->setFont(gfx::Font::helvetica(12));
        row->setTextColor(kSortTextGrey);
        row->setBackgroundColor(gfx::Color::clear());
        row->setTag(kRowTag + i);
        // The arrows are subviews of this label, so it has to accept touches for them to be
        // pressed.
        row->setUserInteractionEnabled(true);
        addSubview(row);
        auto upArrow = arrow(*row, { width - 85, 4, 28, 14 }, up, 5, kUpTag + i, &SortQuestion::upBtnClick);
        auto downArrow = arrow(*row, { width - 50, 4, 28, 14 }, down, 6, kDownTag + i, &SortQuestion::downBtnClick);
        // The arrows show no text: they answer to their row's text and their way; they move with it.
        upArrow->setAccessibilityLabel(options[static_cast<std::size_t>(i)] + " 上移");
        downArrow->setAccessibilityLabel(options[static_cast<std::size_t>(i)] + " 下移");
        // A single option is both first and last, so both of its arrows end up disabled.
        if (i == 0)
            upArrow->setEnabled(false);
        if (i == n - 1)
            downArrow->setEnabled(false);
        selfViewHeight_ = row->frame().maxY() + 5;
    }
}

std::shared_ptr<ui::Button> SortQuestion::arrowIn(const std::shared_ptr<ui::View>& row, int tag) const
{
    // Searches inside one row only, and gives null for a missing row, a missing tag or a view that
    // is not a button.
    return row ? std::dynamic_pointer_cast<ui::Button>(row->viewWithTag(tag)) : nullptr;
}

void SortQuestion::tradePlaces(ui::View& moving, ui::View& other)
{
    const gfx::Rect frame = moving.frame();
    moving.setFrame(other.frame());
    other.setFrame(frame);
    tradeTags(moving, other);
}

void SortQuestion::tradeTags(ui::View& a, ui::View& b)
{
    const int tag = a.tag();
    a.setTag(b.tag());
    b.setTag(tag);
}

// Moves the pressed row from position p to p - 1. Pressing up at position 1 of two rows enables
// the moving row's down arrow and disables the other's, then disables the pressed arrow and
// enables the other row's up arrow.
void SortQuestion::upBtnClick(ui::Button& button)
{
    const int n = count();
    const int p = button.tag() - kUpTag;
    auto moving = button.superview();
    auto other = viewWithTag(kRowTag + p - 1);
    if (p < 1 || p >= n || !moving || !other)
        return;
    // Only the rows change here; their arrows still carry the old positions, which is why the
    // lookups below use p for the moving row and p - 1 for the other.
    tradePlaces(*moving, *other);

    auto movingDown = arrowIn(moving, kDownTag + p);
    auto otherDown = arrowIn(other, kDownTag + p - 1);
    if (movingDown && otherDown) {
        if (movingDown->tag() == kDownTag + n - 1) {
            movingDown->setEnabled(true);
            otherDown->setEnabled(false);
        }
        tradeTags(*movingDown, *otherDown);
    }

    auto otherUp = arrowIn(other, kUpTag + p - 1);
    if (!otherUp)
        return;
    tradeTags(button, *otherUp);
    // Tested after the trade, so the tag already names the new position.
    if (button.tag() == kUpTag) {
        button.setEnabled(false);
        otherUp->setEnabled(true);
    }
}

void SortQuestion::downBtnClick(ui::Button& button)
{
    const int n = count();
    const int p = button.tag() - kDownTag;
    auto moving = button.superview();
    auto other = viewWithTag(kRowTag + p + 1);
    if (p < 0 || p > n - 2 || !moving || !other)
        return;
    tradePlaces(*moving, *other);

    auto movingUp = arrowIn(moving, kUpTag + p);
    auto otherUp = arrowIn(other, kUpTag + p + 1);
    if (movingUp && otherUp) {
        if (movingUp->tag() == kUpTag) {
            movingUp->setEnabled(true);
            otherUp->setEnabled(false);
        }
        tradeTags(*movingUp, *otherUp);
    }

    auto otherDown = arrowIn(other, kDownTag + p + 1);
    if (!otherDown)
        return;
    // Tested before the trade, unlike in upBtnClick: with four rows, position 2 is the one about
    // to become the bottom.
    if (button.tag() == kDownTag + n - 2) {
        button.setEnabled(false);
        otherDown->setEnabled(true);
    }
    // The moving row's arrow is traded whether or not it reached the bottom, so the tags keep
    // naming positions.
    tradeTags(button, *otherDown);
}

const std::string& SortQuestion::getSortResult()
{
    // Starting empty makes repeated calls give the present order instead of adding to the last
    // one. The returned reference changes with the next call.
    sortResult_.clear();
    for (int p = 0; p < count(); ++p)
        if (auto row = std::dynamic_pointer_cast<ui::Label>(viewWithTag(kRowTag + p)))
            sortResult_ += AssessmentTable::rankingLetter(row->text());
    return sortResult_;
}
