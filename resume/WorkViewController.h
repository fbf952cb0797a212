#pragma once

#include "resume/ResumeEntryListScreen.h"

#include <memory>

// "工作经历": the add row "添加工作经历", then the work entries cached under "QoUserWorkData"
// ("company/position/industry" over the period as "yyyy年MM月-yyyy年MM月"). Row 0 opens the
// work editor empty, row n on entry n - 1. Main thread only.
class WorkViewController : public ResumeEntryListScreen {
public:
    static std::shared_ptr<WorkViewController> create();
    WorkViewController();

    const ResumeEntryRows& workList() const { return entryList(); }
    void getWorkList() { readCachedEntries(); }

    void viewDidLoad() override;

protected:
    std::shared_ptr<const fnd::Value> cachedEntries() const override;
    Lines linesOf(const fnd::Value& entry) const override;
    void didSelectRow(int row) override;
};
