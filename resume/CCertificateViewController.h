#pragma once

#include "core/UserDataManager.h"
#include "resume/PracticePictureEditor.h"

#include <filesystem>
#include <memory>

// Adds a certificate ("证书") to the resume's in-school practice or changes one: its name, a
// picture of it, the day it was obtained ("yyyy-MM-dd", shown as its month) and who may see
// it; the pending picture is "cert_temp.png".
class CCertificateViewController : public PracticePictureEditor {
public:
    static constexpr const char* kPendingPictureName = UserDataManager::kCertificatePictureName;

    // Titled "证书", with the "保存" item and no picture to send.
    static std::shared_ptr<CCertificateViewController> create();
    CCertificateViewController();

    // The pending file: the sandbox's tmp folder joined with "cert_temp.png".
    static std::filesystem::path GetTempPath();
};
