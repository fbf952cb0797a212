#pragma once

#include "resume/PracticeEditorStandIn.h"

#include <memory>

// The practice editor of kind 5, "获奖".
class AwardViewController : public PracticeEditorStandIn {
public:
    static std::shared_ptr<AwardViewController> create();
    AwardViewController();
};
