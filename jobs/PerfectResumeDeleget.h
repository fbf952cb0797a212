#pragma once

// Hears "完善简历" in the complete-your-resume pop-up.
class PerfectResumeDeleget {
public:
    virtual ~PerfectResumeDeleget() = default;

    virtual void enterPerfectResumeBtn() = 0;
};
