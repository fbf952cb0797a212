#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The row of one new job of a followed company: logo, company, job and its facts, and the
// job's description under them. Main thread only.
class JobDynamicViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "JobDynamicCell";
    static constexpr double kBaseHeight = 180;

    static std::shared_ptr<JobDynamicViewCell> create();
    explicit JobDynamicViewCell(std::optional<std::string> reuseIdentifier);

    // The row height of a job item: 180 without a description.
    static double heightForItem(const fnd::Value& item);

    void fill(const fnd::Value& item);

    // A tap on the logo or the company name, with the view tapped.
    std::function<void(ui::View& tapped)> onCompanyTap;

    const std::shared_ptr<ui::ImageView>& headImg() const { return headImg_; }
    const std::shared_ptr<ui::Label>& Lab_EntName() const { return labEntName_; }
    const std::shared_ptr<ui::Label>& Lab_JobName() const { return labJobName_; }
    const std::shared_ptr<ui::Label>& Lab_Time() const { return labTime_; }
    const std::shared_ptr<ui::Label>& Lab_EndTime() const { return labEndTime_; }
    const std::shared_ptr<ui::Label>& Lab_Ent() const { return labEnt_; }
    const std::shared_ptr<ui::Label>& Lab_Industy() const { return labIndusty_; }
    const std::shared_ptr<ui::Label>& Lab_Location() const { return labLocation_; }
    const std::shared_ptr<ui::Label>& Lab_Salary() const { return labSalary_; }
    const std::shared_ptr<ui::Label>& Lab_RightTime() const { return labRightTime_; }
    const std::shared_ptr<ui::Label>& Lab_Desc() const { return labDesc_; }

private:
    void build();

    std::shared_ptr<ui::ImageView> headImg_;
    std::shared_ptr<ui::Label> labEntName_;
    std::shared_ptr<ui::Label> labJobName_;
    std::shared_ptr<ui::Label> labTime_;
    std::shared_ptr<ui::Label> labEndTime_;
    std::shared_ptr<ui::Label> labEnt_;
    std::shared_ptr<ui::Label> labIndusty_;
    std::shared_ptr<ui::Label> labLocation_;
    std::shared_ptr<ui::Label> labSalary_;
    std::shared_ptr<ui::Label> labRightTime_;
    std::shared_ptr<ui::Label> labDesc_;
};
