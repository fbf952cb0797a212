#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Painter.h"

#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// Makes the plain views screens lay out by hand. Every view starts with a zero frame, which
// the caller sets, and is added to `superView` when one is given. Images are named images of
// the application package; a name that finds none leaves the image unset. Main thread only.
class BaseContolUI {
public:
    BaseContolUI() = delete;

    // The package image "name" (".png" unless the name has its own type), preferring the variant
    // drawn for the screen's scale ("name@2x.png"), then the plain one, then any other.
    static std::optional<gfx::Image> packageImageNamed(const std::string& name);

    // The text is set when given. A font size other than 0 sets the system font of that size
    // and the text colour (the label's default colour when none is given); with size 0 both
    // stay the label's defaults. An alignment other than Left is set.
    static std::shared_ptr<ui::Label> getLableTextAndFontAndTextColorAndAnd(const std::optional<std::string>& text,
        double fontSize, std::optional<gfx::Color> textColor, gfx::TextAlignment alignment,
        const std::shared_ptr<ui::View>& superView);

    static std::shared_ptr<ui::ImageView> getImageviewWithImageSuperView(const std::optional<std::string>& imageName,
        const std::shared_ptr<ui::View>& superView);

    // A custom button. The normal image name gives the normal state's background image, the
    // select image name the selected state's; the background colour, the title and its colour
    // are set for the normal state, each when given.
    static std::shared_ptr<ui::Button> getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
        const std::optional<std::string>& normalImageName, const std::optional<std::string>& selectImageName,
        std::optional<gfx::Color> backgroundColor, const std::optional<std::string>& title,
        std::optional<gfx::Color> titleColor, const std::shared_ptr<ui::View>& superView);

    static std::shared_ptr<ui::View> getViewWithBackgroundSuperView(std::optional<gfx::Color> backgroundColor,
        const std::shared_ptr<ui::View>& superView);
};
