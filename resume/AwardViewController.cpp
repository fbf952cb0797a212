/*
 * Configures the shared picture editor as practice kind "5", row 4 of the kind menu plus one, with
 * dates kept to the month.
 */
#include "resume/AwardViewController.h"

#include "platform/foundation/Sandbox.h"

std::shared_ptr<AwardViewController> AwardViewController::create()
{
    auto editor = std::make_shared<AwardViewController>();
    editor->loadData();
    editor->initNavBar();
    editor->setIsPicModify(false);
    return editor;
}

AwardViewController::AwardViewController()
    : PracticePictureEditor({ .title = "奖项", .type = "5", .nameTitle = "获奖名称", .nameMissing = "获奖名称不能为空",
                              .pendingName = kWorkingPictureName, .dateFormat = "yyyy-MM", .rewritesStoredDate = false,
                              .showsChosenDateAsKept = true, .panelSeconds = 0.3 })
{
}

std::filesystem::path AwardViewController::GetTempPath()
{
    // Uses the same constant as pendingName in the constructor, so both refer to one file name.
    return fnd::Sandbox::tmp() / kWorkingPictureName;
}
