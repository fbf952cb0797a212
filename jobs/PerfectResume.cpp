/*
 * Builds the complete-your-resume pop-up and forwards its confirm tap to a weakly held delegate,
 * doing nothing once that has gone.
 */
#include "jobs/PerfectResume.h"

#include "jobs/PerfectResumeDeleget.h"

std::shared_ptr<PerfectResume> PerfectResume::create()
{
    auto view = std::make_shared<PerfectResume>();
    view->build();
    view->setTitleLableCanCelStrEnter(kIncompleteText, "放弃投递", "完善简历");
    return view;
}

void PerfectResume::btnEnterClicked()
{
    if (auto delegate = perfectResumeDeleget())
        delegate->enterPerfectResumeBtn();
}
