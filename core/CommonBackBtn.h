#pragma once

#include "platform/ui/Button.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The back button of every navigation bar: an arrow picture and, once set, a title. Both follow
// the user default "rightBarBtnColorIsWhite" as it reads when they are made. Main thread only.
class CommonBackBtn : public ui::Button {
public:
    // A zero frame, with the arrow already added.
    static std::shared_ptr<CommonBackBtn> create();
    CommonBackBtn();

    // Adds a title label measured to fit the text; each call adds another label.
    void setTile(const std::string& text);
    const std::shared_ptr<ui::Label>& titleLa() const { return titleLa_; }
    const std::shared_ptr<ui::ImageView>& arrow() const { return arrow_; }

private:
    void addArrow();

    std::shared_ptr<ui::ImageView> arrow_;
    std::shared_ptr<ui::Label> titleLa_;
};
