#pragma once

#include "resume/PracticePostEditor.h"

#include <memory>

// Adds a class ("班级") entry to the resume's in-school practice or changes one: post,
// period, visibility and thoughts; a class entry has no name.
class ClassViewController : public PracticePostEditor {
public:
    enum Row { DutyRow = 0, PeriodRow = 1, VisibilityRow = 2, ThoughtsRow = 3 };

    // Titled "班级", with the "保存" item.
    static std::shared_ptr<ClassViewController> create();
    ClassViewController();
};
