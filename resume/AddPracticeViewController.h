#pragma once

#include "resume/ResumeRowsScreen.h"

#include <memory>
#include <string>

// The practice kind menu. For now it lists the five kinds, each opening its editor in add
// mode.
class AddPracticeViewController : public ResumeRowsScreen {
public:
    static std::shared_ptr<AddPracticeViewController> create();
    AddPracticeViewController();

    void setNavTitle(const std::string& title) { setTitle(title); }

protected:
    std::vector<std::string> buildRows() override;
    void didSelectRow(int row) override;
};
