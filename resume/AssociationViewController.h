#pragma once

#include "resume/PracticePostEditor.h"

#include <memory>

// Adds an association ("社团") entry to the resume's in-school practice or changes one: name,
// post, period, visibility and thoughts.
class AssociationViewController : public PracticePostEditor {
public:
    enum Row { NameRow = 0, DutyRow = 1, PeriodRow = 2, VisibilityRow = 3, ThoughtsRow = 4 };

    // Titled "社团", with the "保存" item.
    static std::shared_ptr<AssociationViewController> create();
    AssociationViewController();
};
