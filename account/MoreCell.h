#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class BaseViewController;

namespace ui {
class ImageView;
class Label;
class TableView;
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

    // The grouped table of such rows, as the settings and the favourites hub show it: under the
    // bar from system 7 on, light grey, separators from the titles on, an empty footer, the
    // screen its data source and delegate. Set as the screen's table and added to its view.
    static std::shared_ptr<ui::TableView> menuTable(BaseViewController& screen);

    // The package PNG `icon` and `title`; the information text hidden again.
    void fill(const std::string& icon, const std::string& title);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::Label> infoLab_;
};
