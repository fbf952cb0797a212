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

// A row of the high-pay list: the job type's icon, the title, the salary in (255,0,100), the
// company and a line. Every fill sets every part. Main thread only.
class AdvancedJobListCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AdvancedJobListCell";
    static constexpr double kRowHeight = 66;

    static std::shared_ptr<AdvancedJobListCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    AdvancedJobListCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // A job item of "/job/recommand": "jobType", "jobName", "entName", "minSalary", "maxSalary".
    void fillJob(const fnd::Value& job);

    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::Label>& salaryLab() const { return salaryLab_; }
    const std::shared_ptr<ui::Label>& companyLab() const { return companyLab_; }
    // The picture name the icon shows: "ico_salary<jobType>off".
    const std::string& iconName() const { return iconName_; }

private:
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::Label> salaryLab_;
    std::shared_ptr<ui::Label> companyLab_;
    std::string iconName_;
};
