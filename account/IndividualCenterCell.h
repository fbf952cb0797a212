#pragma once

#include "platform/graphics/Rect.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A menu row of the personal centre and of the resume hub: an icon, a title in Helvetica 17, a
// hairline along the top (hidden unless asked for) and one along the bottom. Main thread only.
class IndividualCenterCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 45;
    // Where the bottom hairline starts by default; the icon sits left of it.
    static constexpr double kLineInset = 15;

    IndividualCenterCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& iconImg() const { return iconImg_; }
    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::ImageView>& topline() const { return topline_; }
    const std::shared_ptr<ui::ImageView>& lineImg() const { return lineImg_; }

    // A menu row: every part shown again, the package PNG `icon`, `title`, the top line hidden and
    // the bottom line at `line`. Whatever an earlier fill left is replaced.
    void fill(const std::string& icon, const std::string& title, const gfx::Rect& line);
    // No icon, title or lines: the head row and the spacer.
    void clear();

private:
    std::shared_ptr<ui::ImageView> iconImg_;
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::ImageView> topline_;
    std::shared_ptr<ui::ImageView> lineImg_;
};
