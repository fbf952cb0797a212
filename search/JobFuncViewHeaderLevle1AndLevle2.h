#pragma once

#include "platform/foundation/Value.h"
#include "search/JobFunctableViewHeader.h"

// The header of a category's first group: a band with the category's name above the group
// header. Main thread only.
class JobFuncViewHeaderLevle1AndLevle2 : public JobFunctableViewHeader {
public:
    static constexpr double kHeight = 75;
    static constexpr double kBandHeight = 35;

    // (frame, open flag, picked flag, group name, section number, category record).
    static std::shared_ptr<JobFuncViewHeaderLevle1AndLevle2> initWithFrame(const gfx::Rect& frame, bool isSelImage,
                                                                           bool isSelJob, const std::string& name,
                                                                           long section, const fnd::Value& category);
    JobFuncViewHeaderLevle1AndLevle2(const gfx::Rect& frame, bool isSelImage, bool isSelJob, long section);

    std::string className() const override { return "JobFuncViewHeaderLevle1AndLevle2"; }
};
