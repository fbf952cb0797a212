#pragma once

#include "resume/ResumeEntryListScreen.h"

#include <memory>

// "教育经历": the add row "添加教育经历", then the education entries cached under
// "QoUserEduData" ("school/degree/major" over the years exactly as cached). Row 0 opens the
// education editor empty, row n on entry n - 1. Main thread only.
class TeachViewController : public ResumeEntryListScreen {
public:
    static std::shared_ptr<TeachViewController> create();
    TeachViewController();

    const ResumeEntryRows& teachList() const { return entryList(); }
    void getTeachList() { readCachedEntries(); }

protected:
    std::shared_ptr<const fnd::Value> cachedEntries() const override;
    Lines linesOf(const fnd::Value& entry) const override;
    void didSelectRow(int row) override;
};
