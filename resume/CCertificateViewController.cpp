/*
 * Configures the shared picture editor as practice kind "4", row 3 of the kind menu plus one, with
 * dates that include the day.
 */
#include "resume/CCertificateViewController.h"

#include "platform/foundation/Sandbox.h"

std::shared_ptr<CCertificateViewController> CCertificateViewController::create()
{
    auto editor = std::make_shared<CCertificateViewController>();
    editor->setIsPicModify(false);
    editor->initNavBar();
    return editor;
}

CCertificateViewController::CCertificateViewController()
    : PracticePictureEditor({ .title = "证书", .type = "4", .nameTitle = "证书名称", .nameMissing = "证书名称不能为空",
                              .pendingName = kPendingPictureName, .dateFormat = "yyyy-MM-dd", .rewritesStoredDate = true,
                              .showsChosenDateAsKept = false, .panelSeconds = 0.6 })
{
}

std::filesystem::path CCertificateViewController::GetTempPath()
{
    // Shares its constant with pendingName in the constructor; a separate literal could drift from
    // it.
    return fnd::Sandbox::tmp() / kPendingPictureName;
}
