#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
class View;
}

// The rows of the career-talk detail, in three layouts named by their reuse identifiers: the
// reminder row, the fact rows (icon, title, value) and the related rows (the notice row and
// one related talk each). White, no selection highlight, a 0.5-point line at the bottom from
// x 45. Main thread only.
class CareerTalkDetailCell : public ui::TableViewCell {
public:
    static constexpr const char* kRemindIdentifier = "CareerTalkDetailRemindCell";
    static constexpr const char* kInfoIdentifier = "CareerTalkDetailCell";
    static constexpr const char* kRecentlyIdentifier = "CareerTalkDetailRecentlyCell";

    // A cell the screen keeps for one row passes nothing, so that the table never hands it out
    // for another row.
    static std::shared_ptr<CareerTalkDetailCell> create(std::optional<std::string> reuseIdentifier);
    CareerTalkDetailCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& infoLabel() const { return infoLabel_; }
    const std::shared_ptr<ui::View>& lineImg() const { return lineImg_; }

    // A fact row: every text and the icon set anew.
    void fillInfo(const std::string& icon, std::string title, std::string info);
    // A related talk: its name at (14, 12) as wide as it measures in Helvetica 16 (within 280)
    // plus 10, at most 220, the "xjh" badge 4 points right of it; the line from x 14.
    void fillRelated(std::string name);

private:
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> infoLabel_;
    std::shared_ptr<ui::View> lineImg_;
    std::shared_ptr<ui::ImageView> badgeView_;
};
