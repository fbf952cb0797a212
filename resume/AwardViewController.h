#pragma once

#include "core/UserDataManager.h"
#include "resume/PracticePictureEditor.h"

#include <filesystem>
#include <memory>

// Adds an award ("获奖") to the resume's in-school practice or changes one: its name, a picture
// of it, the month it was obtained ("yyyy-MM") and who may see it; the pending picture is
// "reward_temp.png".
class AwardViewController : public PracticePictureEditor {
public:
    static constexpr const char* kWorkingPictureName = UserDataManager::kAwardPictureName;

    // Titled "奖项", with the "保存" item, in add mode.
    static std::shared_ptr<AwardViewController> create();
    AwardViewController();

    // The pending file: the sandbox's tmp folder joined with "reward_temp.png".
    static std::filesystem::path GetTempPath();
};
