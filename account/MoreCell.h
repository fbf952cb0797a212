#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A settings row: an icon, a title and an information text at the right, hidden until a
// screen shows it. The table's separator starts past the icon. Main thread only.
class MoreCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 45;
    static constexpr double kSeparatorInset = 52;

    MoreCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::Label>& infoLab() const { return infoLab_; }

    // The package PNG `icon` and `title`; the information text hidden again.
    void fill(const std::string& icon, const std::string& title);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::Label> infoLab_;
};
