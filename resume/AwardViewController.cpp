#include "resume/AwardViewController.h"

std::shared_ptr<AwardViewController> AwardViewController::create()
{
    return std::make_shared<AwardViewController>();
}

AwardViewController::AwardViewController() : PracticeEditorStandIn("奖项") { }
