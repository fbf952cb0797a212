#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// A row with a picture and three text lines: a comment that wraps onto as many lines as it
// needs, a content line of at most two lines and a time line. The cell never grows: the list
// that owns it decides the row height. Main thread only.
class JobCommentCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "JobCommentCell";

    static std::shared_ptr<JobCommentCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    JobCommentCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // Held by the cell's content view; nothing once a list has removed it.
    std::shared_ptr<ui::ImageView> headImageView() const { return headImageView_.lock(); }
    const std::shared_ptr<ui::Label>& commentLab() const { return commentLab_; }
    const std::shared_ptr<ui::Label>& contentLab() const { return contentLab_; }
    const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }

private:
    std::weak_ptr<ui::ImageView> headImageView_;
    std::shared_ptr<ui::Label> commentLab_;
    std::shared_ptr<ui::Label> contentLab_;
    std::shared_ptr<ui::Label> timeLab_;
};
