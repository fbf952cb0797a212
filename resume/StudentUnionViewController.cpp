/*
 * Supplies the student-union wording and type "1" to the shared practice editor; create() loads
 * the data before it sets up the navigation bar, and the constructor does neither.
 */
#include "resume/StudentUnionViewController.h"

std::shared_ptr<StudentUnionViewController> StudentUnionViewController::create()
{
    auto editor = std::make_shared<StudentUnionViewController>();
    editor->loadData();
    editor->initNavBar();
    return editor;
}

StudentUnionViewController::StudentUnionViewController()
    : PracticePostEditor({ .title = "学生会", .type = "1", .nameTitle = "部门名称", .periodTitle = "担任时间",
                           .periodStartTitle = "开始时间" })
{
}
