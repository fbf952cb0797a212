#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class TextView;
}

// One comment of an article: the writer's picture and name, the text, the time, the like count
// and the like button. A long text grows the text view and moves the time, the count and the
// button under it (layoutForTextHeight). Main thread only.
class ArtcleCommentCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ArtcleCommentCell";
    // Texts at least this high take the long layout.
    static constexpr double kLongTextHeight = 50;

    static std::shared_ptr<ArtcleCommentCell> create();
    explicit ArtcleCommentCell(std::optional<std::string> reuseIdentifier);

    // Places the views for a text `textHeight` high (measured at 12 points in 230).
    void layoutForTextHeight(double textHeight);

    std::shared_ptr<ui::ImageView> headImage() const { return headImage_.lock(); }
    std::shared_ptr<ui::Label> userNameLab() const { return userNameLab_.lock(); }
    const std::shared_ptr<ui::TextView>& contentLba() const { return contentLba_; }
    const std::shared_ptr<ui::Label>& timeLab() const { return timeLab_; }
    const std::shared_ptr<ui::Button>& priseBtn() const { return priseBtn_; }
    const std::shared_ptr<ui::Label>& priseNum() const { return priseNum_; }
    const std::shared_ptr<ui::ImageView>& line() const { return line_; }

private:
    std::weak_ptr<ui::ImageView> headImage_;
    std::weak_ptr<ui::Label> userNameLab_;
    std::shared_ptr<ui::TextView> contentLba_;
    std::shared_ptr<ui::Label> timeLab_;
    std::shared_ptr<ui::Button> priseBtn_;
    std::shared_ptr<ui::Label> priseNum_;
    std::shared_ptr<ui::ImageView> line_;
};
