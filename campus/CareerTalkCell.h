#pragma once

#include "platform/graphics/Rect.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// A career-talk row 54 points high on white: the title, then time, city and school on one
// line. Lists may move the second-line labels to fit their texts. The marker `iconImgView`
// ("tips") lies on the cell itself, hidden and unframed until a list places and shows it.
// Main thread only.
class CareerTalkCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "CareerTalkCell";
    static constexpr double kRowHeight = 54;
    // Where the title lies until a list moves it.
    static gfx::Rect titleFrame() { return {10, 8, 300, 20}; }

    static std::shared_ptr<CareerTalkCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    CareerTalkCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::Label>& areaLabel() const { return areaLabel_; }
    const std::shared_ptr<ui::Label>& schoolLabel() const { return schoolLabel_; }
    const std::shared_ptr<ui::ImageView>& iconImgView() const { return iconImgView_; }

    // Sets every text (a missing one shows nothing), puts the title back in its own frame and
    // hides the marker at zero size in light grey, so that a reused row keeps nothing of the
    // talk it showed before.
    void fill(std::string title, std::string time, std::string area, std::string school);

    void layoutSubviews() override;

private:
    void adoptIcon();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::Label> areaLabel_;
    std::shared_ptr<ui::Label> schoolLabel_;
    std::shared_ptr<ui::ImageView> iconImgView_;
};
