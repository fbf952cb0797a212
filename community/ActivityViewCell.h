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

// An activity's card: title, "活动时间：" with the date span, the picture, a two-line
// description under it and the expired mark over the picture's corner. Main thread only.
class ActivityViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ActivityCell";
    static constexpr double kDescriptionWidth = 284;
    static constexpr double kDescriptionFontSize = 14;
    static constexpr const char* kExpiredPicture = "icon_activity_expired";

    static std::shared_ptr<ActivityViewCell> create(std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    ActivityViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // The dates of the span: up to the first ten characters of each.
    static std::string dateSpan(const std::string& beginTime, const std::string& endTime);

    // Shows one activity record; every mark and the picture start over, so a reused card keeps
    // nothing of its last one. `descriptionHeight` is the description's measured height.
    void fill(const fnd::Value& activity, double descriptionHeight);

    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::Label>& activityTimeLab() const { return activityTimeLab_; }
    const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }
    const std::shared_ptr<ui::ImageView>& bigImageView() const { return bigImageView_; }
    const std::shared_ptr<ui::ImageView>& isExpired() const { return isExpired_; }
    const std::shared_ptr<ui::Label>& descLab() const { return descLab_; }

private:
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::Label> activityTimeLab_;
    std::shared_ptr<ui::Label> timeLab_;
    std::shared_ptr<ui::ImageView> bigImageView_;
    std::shared_ptr<ui::ImageView> isExpired_;
    std::shared_ptr<ui::Label> descLab_;
};
