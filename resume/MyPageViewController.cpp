#include "resume/MyPageViewController.h"

#include "resume/PracticeViewController.h"
#include "resume/TeachViewController.h"
#include "resume/WorkViewController.h"

std::shared_ptr<MyPageViewController> MyPageViewController::create()
{
    return std::make_shared<MyPageViewController>();
}

MyPageViewController::MyPageViewController() : ResumeRowsScreen("个人简历") { }

std::vector<std::string> MyPageViewController::buildRows()
{
    return { "教育经历", "工作经历", "在校实践" };
}

void MyPageViewController::didSelectRow(int row)
{
    if (row == 0)
        pushHidingTabBar(TeachViewController::create());
    else if (row == 1)
        pushHidingTabBar(WorkViewController::create());
    else if (row == 2)
        pushHidingTabBar(PracticeViewController::create());
}
