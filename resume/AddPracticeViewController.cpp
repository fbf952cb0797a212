#include "resume/AddPracticeViewController.h"

#include "resume/AssociationViewController.h"
#include "resume/AwardViewController.h"
#include "resume/CCertificateViewController.h"
#include "resume/ClassViewController.h"
#include "resume/StudentUnionViewController.h"

namespace {

template <typename Editor>
std::shared_ptr<ui::ViewController> newEditor()
{
    auto editor = Editor::create();
    editor->loadData();
    return editor;
}

} // namespace

std::shared_ptr<AddPracticeViewController> AddPracticeViewController::create()
{
    return std::make_shared<AddPracticeViewController>();
}

AddPracticeViewController::AddPracticeViewController() : ResumeRowsScreen("添加") { }

std::vector<std::string> AddPracticeViewController::buildRows()
{
    return { "学生会", "社团", "班级", "证书", "获奖" };
}

void AddPracticeViewController::didSelectRow(int row)
{
    switch (row) {
    case 0: pushHidingTabBar(newEditor<StudentUnionViewController>()); break;
    case 1: pushHidingTabBar(newEditor<AssociationViewController>()); break;
    case 2: pushHidingTabBar(newEditor<ClassViewController>()); break;
    case 3: pushHidingTabBar(newEditor<CCertificateViewController>()); break;
    case 4: pushHidingTabBar(newEditor<AwardViewController>()); break;
    default: break;
    }
}
