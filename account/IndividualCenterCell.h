#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// The menu row of the personal centre and of the my-resume hub: an icon, a title in Helvetica
// 17, a hidden rule along the top and a rule along the bottom from x 15. Openers move, hide or
// show the rules and replace the icon per row. Main thread only.
class IndividualCenterCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "IndividualCenterCell";
    // The icon every row starts with.
    static constexpr const char* kDefaultIcon = "icon_myresume";

    static std::shared_ptr<IndividualCenterCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    IndividualCenterCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& iconImg() const { return iconImg_; }
    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::View>& topline() const { return topline_; }
    const std::shared_ptr<ui::View>& lineImg() const { return lineImg_; }

private:
    std::shared_ptr<ui::ImageView> iconImg_;
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::View> topline_;
    std::shared_ptr<ui::View> lineImg_;
};
