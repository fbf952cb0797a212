#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// An icon-and-text row 40 points high: a 20-point icon, a title beside it and a short grey
// note at the right. Main thread only.
class DiscoverViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DiscoverViewCell";
    static constexpr double kRowHeight = 40;

    static std::shared_ptr<DiscoverViewCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    DiscoverViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::Label>& infoLab() const { return infoLab_; }

private:
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::Label> infoLab_;
};
