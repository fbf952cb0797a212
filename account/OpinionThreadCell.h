#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// One feedback thread in the user's list: the reply's writer over the reply, a disclosure
// arrow and a line at the bottom of the 60-point row. fill() sets both texts anew.
// Main thread only.
class OpinionThreadCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "OpinionThreadCell";
    static constexpr double kRowHeight = 60;

    static std::shared_ptr<OpinionThreadCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    OpinionThreadCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    void fill(const std::string& replyUserName, const std::string& replyContent);

    const std::shared_ptr<ui::Label>& nameLab() const { return nameLab_; }
    const std::shared_ptr<ui::Label>& contentLab() const { return contentLab_; }

private:
    std::shared_ptr<ui::Label> nameLab_;
    std::shared_ptr<ui::Label> contentLab_;
};
