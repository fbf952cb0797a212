#include "resume/ClassViewController.h"

std::shared_ptr<ClassViewController> ClassViewController::create()
{
    auto editor = std::make_shared<ClassViewController>();
    editor->initNavBar();
    return editor;
}

ClassViewController::ClassViewController()
    : PracticePostEditor({ .title = "班级", .type = "3", .nameTitle = nullptr, .periodTitle = "担任时间段",
                           .periodStartTitle = "担任时间" })
{
}
