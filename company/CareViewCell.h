#pragma once

#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// A row of the follow screen: picture, name, one-line description, follower count, and either
// the follow button (selected = not followed, showing the skin's follow picture) or the
// customise label. Built in code. Main thread only.
class CareViewCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 60;

    static std::shared_ptr<CareViewCell> create(std::optional<std::string> reuseIdentifier);
    explicit CareViewCell(std::optional<std::string> reuseIdentifier);

    // "icon_subscribe_<skin>": the skin of the stored user record as an integer; 1 when it is
    // 0, missing or none of the four skins.
    static std::string followPictureName();

    // Back to a bare row: no picture, border or badge, the customise label hidden, the follow
    // button shown, enabled and not selected, no texts.
    void reset();

    // A tap on the follow button, with the button.
    std::function<void(ui::Button& button)> onFollowTap;

    const std::shared_ptr<ui::ImageView>& haedImg() const { return haedImg_; }
    const std::shared_ptr<ui::Label>& Lab_Name() const { return labName_; }
    const std::shared_ptr<ui::Label>& Lab_desc() const { return labDesc_; }
    const std::shared_ptr<ui::Label>& Lab_Num() const { return labNum_; }
    const std::shared_ptr<ui::Button>& Btn_Righ() const { return btnRigh_; }
    const std::shared_ptr<ui::Label>& Lab_Custom() const { return labCustom_; }
    // The small "usericonred" mark of the customisation row.
    const std::shared_ptr<ui::ImageView>& badge() const { return badge_; }

private:
    void build();

    std::shared_ptr<ui::ImageView> haedImg_;
    std::shared_ptr<ui::Label> labName_;
    std::shared_ptr<ui::Label> labDesc_;
    std::shared_ptr<ui::Label> labNum_;
    std::shared_ptr<ui::Button> btnRigh_;
    std::shared_ptr<ui::Label> labCustom_;
    std::shared_ptr<ui::ImageView> badge_;
};
