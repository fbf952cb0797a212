#pragma once

#include "views/InfiniteTreeBaseCell.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
}

// The plain tree row: the row text on the left, a second text and a check button on the
// right. Both texts are drawn in RGB 85, 85, 85. Main thread only.
class UserInfoCell : public InfiniteTreeBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "UserInfoCell";

    static std::shared_ptr<UserInfoCell> cellFromNib() { return InfiniteTreeBaseCell::cellFromNib<UserInfoCell>(); }
    UserInfoCell();

    // Owned by the content view; nothing once it has let them go.
    std::shared_ptr<ui::Label> myTextLabel() const { return myTextLabel_.lock(); }
    std::shared_ptr<ui::Label> lableSelectUnivercity() const { return lableSelectUnivercity_.lock(); }
    std::shared_ptr<ui::Button> checkedBtn() const { return checkedBtn_.lock(); }
    const std::string& labString() const { return labString_; }
    void setLabString(std::string text) { labString_ = std::move(text); }

    void layoutSubviews() override;

protected:
    void awakeFromNib() override;

private:
    std::weak_ptr<ui::Label> myTextLabel_;
    std::weak_ptr<ui::Label> lableSelectUnivercity_;
    std::weak_ptr<ui::Button> checkedBtn_;
    std::string labString_;
};
