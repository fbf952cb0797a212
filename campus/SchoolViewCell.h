#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class Button;
class Label;
}

// A customised university: its name in a bordered label that takes a long press, and the close
// button of delete mode at the right with its enlarged touch area. Main thread only.
class SchoolViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SchoolCell";
    static constexpr double kRowHeight = 48;

    static std::shared_ptr<SchoolViewCell> create();
    SchoolViewCell();

    const std::shared_ptr<ui::Label>& lab_school() const { return labSchool_; }
    const std::shared_ptr<ui::Button>& btn_close() const { return btnClose_; }

private:
    std::shared_ptr<ui::Label> labSchool_;
    std::shared_ptr<ui::Button> btnClose_;
};
