#pragma once

// Hears "创建简历" in the no-resume pop-up.
class CreatBioGraphyDeleget {
public:
    virtual ~CreatBioGraphyDeleget() = default;

    virtual void enterCreatBioBtn() = 0;
};
