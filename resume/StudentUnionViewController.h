#pragma once

#include "resume/PracticeEditorStandIn.h"

#include <memory>

// The practice editor of kind 1, "学生会".
class StudentUnionViewController : public PracticeEditorStandIn {
public:
    static std::shared_ptr<StudentUnionViewController> create();
    StudentUnionViewController();
};
