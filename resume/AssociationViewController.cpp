/*
 * Configures the shared post editor as practice kind "2", which is row 1 of the kind menu plus
 * one, with association wording.
 */
#include "resume/AssociationViewController.h"

std::shared_ptr<AssociationViewController> AssociationViewController::create()
{
    auto editor = std::make_shared<AssociationViewController>();
    editor->initNavBar();
    return editor;
}

AssociationViewController::AssociationViewController()
    : PracticePostEditor({ .title = "社团", .type = "2", .nameTitle = "社团名称", .periodTitle = "担任时间",
                           .periodStartTitle = "开始时间" })
{
}
