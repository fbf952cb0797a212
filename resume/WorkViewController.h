#pragma once

#include "resume/ResumeRowsScreen.h"

#include <memory>

// The work list of the resume: an add row, then one row per entry cached under
// "QoUserWorkData" (the company's name), rebuilt each time it comes into view.
class WorkViewController : public ResumeRowsScreen {
public:
    static std::shared_ptr<WorkViewController> create();
    WorkViewController();

protected:
    std::vector<std::string> buildRows() override;
    void didSelectRow(int row) override;
};
