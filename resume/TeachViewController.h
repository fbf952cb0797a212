#pragma once

#include "resume/ResumeRowsScreen.h"

#include <memory>

// The education list of the resume: an add row, then one row per entry cached under
// "QoUserEduData" (the school's name), rebuilt each time it comes into view.
class TeachViewController : public ResumeRowsScreen {
public:
    static std::shared_ptr<TeachViewController> create();
    TeachViewController();

protected:
    std::vector<std::string> buildRows() override;
    void didSelectRow(int row) override;
};
