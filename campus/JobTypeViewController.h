#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class SegmentedControl;
}

// The campus list of one kind: 0 career talks (with a switch to job fairs in place of the
// title), 1 part-time jobs, 2 internships, 3 job fairs. REQUIRES: the kind is set before the
// view loads.
class JobTypeViewController : public BaseViewController {
public:
    static std::shared_ptr<JobTypeViewController> create();

    // The title of a kind; nothing for kind 0 and for unknown kinds.
    static std::optional<std::string> titleForType(int type);

    int typeID() const { return typeID_; }
    void setTypeID(int type) { typeID_ = type; }
    // 1 while the screen's city picker is open; nobody outside the screen reads it.
    int flag() const { return flag_; }
    void setFlag(int flag) { flag_ = flag; }
    // Kind 0 only.
    const std::shared_ptr<ui::SegmentedControl>& segment() const { return segment_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    int typeID_ = 0;
    int flag_ = 0;
    std::shared_ptr<ui::SegmentedControl> segment_;
};
