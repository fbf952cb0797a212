#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class JobRecommended;

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A row of the recommended jobs: title, company, address, day and match, read state in the
// colours, and in edit mode a check box that pushes the texts to the right (the move animated
// over kEditAnimation seconds). Main thread only.
class JxJobRecommendCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "JxJobRecommendCell";
    static constexpr double kEditAnimation = 0.25;

    static std::shared_ptr<JxJobRecommendCell> create();
    JxJobRecommendCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // The texts a record shows.
    static std::string addressText(const JobRecommended& record);
    // The first ten characters of publishTime, all of a shorter one.
    static std::string timeText(const JobRecommended& record);
    // "85" gives "85%匹配"; no percent gives "".
    static std::string percentText(const JobRecommended& record);

    void setDatas(std::shared_ptr<JobRecommended> record, bool isEdit, bool isSelect);
    void setIsSelect(bool isSelect);
    void setIsEditing(bool isEditing);

    const std::shared_ptr<ui::Label>& jobTitleLabel() const { return jobTitleLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Label>& addressLabel() const { return addressLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }
    const std::shared_ptr<ui::ImageView>& selectImage() const { return selectImage_; }
    const std::shared_ptr<JobRecommended>& jobModel() const { return jobModel_; }
    bool isEditing() const { return isEditing_; }
    bool isSelect() const { return isSelect_; }
    // The check box picture shown: "checkbox2" selected, "checkbox1" otherwise.
    const std::string& selectImageName() const { return selectImageName_; }

private:
    void applyLayout();
    void applyReadColours();

    std::shared_ptr<ui::Label> jobTitleLabel_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::Label> addressLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::Label> rightLabel_;
    std::shared_ptr<ui::ImageView> selectImage_;
    std::shared_ptr<JobRecommended> jobModel_;
    std::string selectImageName_;
    bool isEditing_ = false;
    bool isSelect_ = false;
};
