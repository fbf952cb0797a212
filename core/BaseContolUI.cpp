/*
 * Makes labels, image views, buttons and plain views in one call, and finds the package images
 * they show. Each maker creates its view, applies just the settings it was given, adds it to the
 * parent if there is one and returns it. Frames are left to the caller.
 */
#include "core/BaseContolUI.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <cmath>
#include <vector>

namespace {

// With a null parent the view is attached to nothing, and the pointer the maker returns is what
// keeps it alive.
void addTo(const std::shared_ptr<ui::View>& superView, std::shared_ptr<ui::View> view)
{
    if (superView)
        superView->addSubview(std::move(view));
}

} // namespace

std::optional<gfx::Image> BaseContolUI::packageImageNamed(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    std::string stem = name;
    std::string type = "png";
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    // A dot counts as the start of the type only after the last slash and not as the first
    // character: "a.b/logo" keeps its whole name and the type png, "a/logo.jpg" splits into
    // "a/logo" and "jpg".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot > 0) {
        stem = name.substr(0, dot);
        type = name.substr(dot + 1);
    }
    const int screenScale = static_cast<int>(std::lround(ui::Screen::main().scale()));
    std::vector<int> scales{screenScale};
    for (const int scale : {1, 2, 3})
        if (scale != screenScale)
            scales.push_back(scale);
    for (const int scale : scales) {
        const std::string variant = scale > 1 ? stem + "@" + std::to_string(scale) + "x" : stem;
        // A variant that is found but cannot be read as an image does not end the search; the next
        // scale is tried.
        if (const auto path = fnd::Bundle::main().pathForResource(variant, type))
            if (auto image = gfx::Image::fromFile(*path))
                return image;
    }
    return std::nullopt;
}

std::shared_ptr<ui::Label> BaseContolUI::getLableTextAndFontAndTextColorAndAnd(const std::optional<std::string>& text,
    double fontSize, std::optional<gfx::Color> textColor, gfx::TextAlignment alignment,
    const std::shared_ptr<ui::View>& superView)
{
    auto label = ui::Label::create();
    if (text)
        label->setText(*text);
    // Size 0 keeps the label's default font and also its default colour: textColor has effect only
    // together with a size.
    if (fontSize != 0) {
        label->setFont(gfx::Font::systemFont(fontSize));
        label->setTextColor(textColor.value_or(label->textColor()));
    }
    if (alignment != gfx::TextAlignment::Left)
        label->setTextAlignment(alignment);
    addTo(superView, label);
    return label;
}

std::shared_ptr<ui::ImageView> BaseContolUI::getImageviewWithImageSuperView(const std::optional<std::string>& imageName,
    const std::shared_ptr<ui::View>& superView)
{
    auto imageView = ui::ImageView::create(gfx::Rect{});
    // A name that matches no package image sets an empty image; the view is still made and added.
    if (imageName)
        imageView->setImage(packageImageNamed(*imageName));
    addTo(superView, imageView);
    return imageView;
}

std::shared_ptr<ui::Button> BaseContolUI::getButtonNormalImagSelectImageBackGroudTitleTextColorSuperView(
    const std::optional<std::string>& normalImageName, const std::optional<std::string>& selectImageName,
    std::optional<gfx::Color> backgroundColor, const std::optional<std::string>& title,
    std::optional<gfx::Color> titleColor, const std::shared_ptr<ui::View>& superView)
{
    // Both pictures are set as backgrounds, so a title is drawn over them. The second shows while
    // the button is selected.
    auto button = ui::Button::create(ui::ButtonType::Custom);
    if (normalImageName)
        button->setBackgroundImage(packageImageNamed(*normalImageName), ui::ControlState::Normal);
    if (selectImageName)
        button->setBackgroundImage(packageImageNamed(*selectImageName), ui::ControlState::Selected);
    if (backgroundColor)
        button->setBackgroundColor(backgroundColor);
    if (title)
        button->setTitle(*title, ui::ControlState::Normal);
    if (titleColor)
        button->setTitleColor(titleColor, ui::ControlState::Normal);
    addTo(superView, button);
    return button;
}

std::shared_ptr<ui::View> BaseContolUI::getViewWithBackgroundSuperView(std::optional<gfx::Color> backgroundColor,
    const std::shared_ptr<ui::View>& superView)
{
    auto view = ui::View::create();
    if (backgroundColor)
        view->setBackgroundColor(backgroundColor);
    addTo(superView, view);
    return view;
}
