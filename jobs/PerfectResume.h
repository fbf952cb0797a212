#pragma once

#include "jobs/CreatBioGraphyView.h"

class PerfectResumeDeleget;

// The complete-your-resume pop-up: the no-resume pop-up whose confirm button tells a
// PerfectResumeDeleget instead.
class PerfectResume : public CreatBioGraphyView {
public:
    static constexpr const char* kIncompleteText = "你需要完善个人信息、求职意向、教育经历才能投递哟~";

    // With the incomplete-resume message and the buttons "放弃投递" and "完善简历".
    static std::shared_ptr<PerfectResume> create();

    std::shared_ptr<PerfectResumeDeleget> perfectResumeDeleget() const { return perfectResumeDeleget_.lock(); }
    void setPerfectResumeDeleget(std::weak_ptr<PerfectResumeDeleget> delegate)
    {
        perfectResumeDeleget_ = std::move(delegate);
    }

    void btnEnterClicked() override;

    std::string className() const override { return "PerfectResume"; }

private:
    std::weak_ptr<PerfectResumeDeleget> perfectResumeDeleget_;
};
