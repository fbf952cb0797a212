#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextAttributes.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// One tab of a tab bar: a title and an image, a selected image and a badge. Plain images
// are drawn as shapes in the bar's colours (tint when selected, grey otherwise); finished
// images are drawn as they are. Main thread only.
class TabBarItem : public std::enable_shared_from_this<TabBarItem> {
public:
    static std::shared_ptr<TabBarItem> create(std::optional<std::string> title = std::nullopt,
        std::optional<gfx::Image> image = std::nullopt, std::optional<gfx::Image> selectedImage = std::nullopt);
    TabBarItem() = default;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    const std::optional<gfx::Image>& image() const { return image_; }
    void setImage(std::optional<gfx::Image> image) { image_ = std::move(image); }
    // Without one the image is shown selected too.
    const std::optional<gfx::Image>& selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::optional<gfx::Image> image) { selectedImage_ = std::move(image); }
    // Drawn untinted in place of the images.
    void setFinishedSelectedImage(std::optional<gfx::Image> selected, std::optional<gfx::Image> unselected);
    const std::optional<gfx::Image>& finishedSelectedImage() const { return finishedSelected_; }
    const std::optional<gfx::Image>& finishedUnselectedImage() const { return finishedUnselected_; }
    // A red mark with the text at the image's top right; nothing shows none.
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> value) { badge_ = std::move(value); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // The title's colour and font for the normal and selected states.
    void setTitleTextAttributes(TextAttributes attributes, ControlState state = ControlState::Normal);
    TextAttributes titleTextAttributes(ControlState state = ControlState::Normal) const;

private:
    std::optional<std::string> title_;
    std::optional<gfx::Image> image_;
    std::optional<gfx::Image> selectedImage_;
    std::optional<gfx::Image> finishedSelected_;
    std::optional<gfx::Image> finishedUnselected_;
    std::optional<std::string> badge_;
    bool enabled_ = true;
    int tag_ = 0;
    std::map<ControlState, TextAttributes> attributes_;
};

} // namespace ui
