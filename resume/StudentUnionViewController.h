#pragma once

#include "resume/PracticePostEditor.h"

#include <memory>

// Adds a student-union ("学生会") entry to the resume's in-school practice or changes one:
// department, post, period, visibility and thoughts.
class StudentUnionViewController : public PracticePostEditor {
public:
    enum Row { NameRow = 0, DutyRow = 1, PeriodRow = 2, VisibilityRow = 3, ThoughtsRow = 4 };

    // Titled "学生会", with the "保存" item, loaded in add mode.
    static std::shared_ptr<StudentUnionViewController> create();
    StudentUnionViewController();
};
