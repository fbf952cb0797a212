#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class Label;
}

// One row of the job-function picker: the function's name and its check box. Main thread only.
class JobFunctionCell : public ui::TableViewCell {
public:
    // The search screen's identifier; the nearby screen uses the class name.
    static constexpr const char* kSearchReuseIdentifier = "jobfunccell";
    static constexpr const char* kReuseIdentifier = "JobFunctionCell";
    static constexpr double kSearchRowHeight = 44;
    static constexpr double kNearbyRowHeight = 40;

    static std::shared_ptr<JobFunctionCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kSearchReuseIdentifier));
    JobFunctionCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // Shows the function's "name"; the box is ticked when `chosen` (an array of functions)
    // holds one whose "id" reads as the same text as the row's.
    void fillFunction(const fnd::Value& function, const fnd::Value& chosen);

    const std::shared_ptr<ui::Label>& nameLab() const { return nameLab_; }
    const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> nameLab_;
    std::shared_ptr<ui::Button> selectBtn_;
};
