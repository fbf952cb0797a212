#pragma once

#include "platform/ui/View.h"
#include "search/JobFunctabeViewHeaderDele.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
}

// The header of one group section of the job-function picker: the group's check box, its
// name and its fold arrow over a bottom line. The owner sets jobFunDeleget. Main thread only.
class JobFunctableViewHeader : public ui::View {
public:
    static constexpr double kHeight = 40;

    // (frame, open flag, picked flag, group name, section number).
    static std::shared_ptr<JobFunctableViewHeader> initWithFrame(const gfx::Rect& frame, bool isSelImage,
                                                                 bool isSelJob, const std::string& name,
                                                                 long section);
    JobFunctableViewHeader(const gfx::Rect& frame, bool isSelImage, bool isSelJob, long section);

    bool isSelImage() const { return isSelImage_; }
    bool isSelJob() const { return isSelJob_; }
    long indexSec() const { return indexSec_; }
    std::shared_ptr<JobFunctabeViewHeaderDele> jobFunDeleget() const { return jobFunDeleget_.lock(); }
    void setJobFunDeleget(std::weak_ptr<JobFunctabeViewHeaderDele> delegate) { jobFunDeleget_ = std::move(delegate); }

    const std::shared_ptr<ui::ImageView>& imageRight() const { return imageRight_; }
    const std::shared_ptr<ui::ImageView>& imageSelect() const { return imageSelect_; }
    const std::shared_ptr<ui::Button>& headerButton() const { return headerButton_; }
    const std::shared_ptr<ui::Control>& selectControl() const { return selectControl_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }

    void btnSelectHeader();
    void controlSel();

    std::string className() const override { return "JobFunctableViewHeader"; }

protected:
    // Builds the group part in the lowest `kHeight` points of the header.
    void buildGroup(const std::string& name);

private:
    bool isSelImage_ = false;
    bool isSelJob_ = false;
    long indexSec_ = 0;
    std::weak_ptr<JobFunctabeViewHeaderDele> jobFunDeleget_;
    std::shared_ptr<ui::ImageView> imageRight_;
    std::shared_ptr<ui::ImageView> imageSelect_;
    std::shared_ptr<ui::Button> headerButton_;
    std::shared_ptr<ui::Control> selectControl_;
    std::shared_ptr<ui::Label> nameLabel_;
};
