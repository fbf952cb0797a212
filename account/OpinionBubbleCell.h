#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// One entry of a feedback conversation: a head picture, a name line "name time" and the text in
// a bordered bubble. The user's entries (OpinionCell) and customer service's (AnswerCell)
// differ only in their side and sizes. fill() sets every label, frame and picture anew.
// Main thread only.
class OpinionBubbleCell : public ui::TableViewCell {
public:
    enum class Side { User, Service };

    // The text's width on that side.
    static double textWidth(Side side) { return side == Side::User ? 190 : 235; }
    // The entry's row: its text's height in Helvetica 14 at the side's width, plus 53.
    static double rowHeight(const fnd::Value& entry, Side side);

    // `entry` holds `userName`, `dateTime` and `content`.
    void fill(const fnd::Value& entry);

    Side side() const { return side_; }
    std::shared_ptr<ui::ImageView> Img_head() const { return headImage_; }
    std::shared_ptr<ui::Label> Lab_nickName() const { return nickName_; }
    const std::shared_ptr<ui::Label>& Lab_content() const { return content_; }
    const std::shared_ptr<ui::View>& bgView() const { return bubble_; }

protected:
    OpinionBubbleCell(Side side, std::optional<std::string> reuseIdentifier);
    // Puts the content view into the cell once it is shared.
    static void settle(ui::TableViewCell& cell) { cell.contentView(); }

private:
    Side side_;
    std::shared_ptr<ui::ImageView> headImage_;
    std::shared_ptr<ui::Label> nickName_;
    std::shared_ptr<ui::Label> content_;
    std::shared_ptr<ui::View> bubble_;
};

// The user's own entry, on the left with the user's avatar.
class OpinionCell : public OpinionBubbleCell {
public:
    static constexpr const char* kReuseIdentifier = "OpinionCell";
    static std::shared_ptr<OpinionCell> create();
    OpinionCell() : OpinionBubbleCell(Side::User, std::string(kReuseIdentifier)) { }
};

// Customer service's entry, on the right with the service's picture.
class AnswerCell : public OpinionBubbleCell {
public:
    static constexpr const char* kReuseIdentifier = "AnswerCell";
    static std::shared_ptr<AnswerCell> create();
    AnswerCell() : OpinionBubbleCell(Side::Service, std::string(kReuseIdentifier)) { }
};
