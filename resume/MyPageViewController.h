#pragma once

#include "resume/ResumeRowsScreen.h"

#include <memory>

// The resume overview, "个人简历". For now it lists the resume's sections, each opening its
// list.
class MyPageViewController : public ResumeRowsScreen {
public:
    static std::shared_ptr<MyPageViewController> create();
    MyPageViewController();

protected:
    std::vector<std::string> buildRows() override;
    void didSelectRow(int row) override;
};
