#pragma once

#include "resume/PracticeEditorStandIn.h"

#include <memory>

// The practice editor of kind 3, "班级".
class ClassViewController : public PracticeEditorStandIn {
public:
    static std::shared_ptr<ClassViewController> create();
    ClassViewController();
};
