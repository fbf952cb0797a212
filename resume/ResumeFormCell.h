#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A row of the resume entry editors: the field's title at the left, its value ending at x 290,
// an arrow and a light line, in a clear container. Labels and arrow follow the row's highlight.
class ResumeFormCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "cellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kLineTag = 102;
    static constexpr int kTitleTag = 1000;
    static constexpr int kValueTag = 1002;
    static constexpr int kThumbnailTag = 1003;
    static constexpr int kArrowTag = 1004;

    // Where the value and the marks stand in one row.
    struct Layout {
        double valueY = 12;
        double valueMaxWidth = 220;
        double valueMaxHeight = 30;
        int valueLines = 1;
        double arrowY = 14;
        double lineY = 43;
    };

    static std::shared_ptr<ResumeFormCell> create(double width);
    ResumeFormCell();

    // Sets both texts and places every part by `layout`; nothing of an earlier fill stays (the
    // thumbnail is hidden again).
    void fill(const std::string& title, const std::string& value, const Layout& layout);
    // In place of the value: a 30-point picture before the arrow, empty without `picture`.
    void showThumbnail(std::optional<gfx::Image> picture);

    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::Label> valueLabel();
    std::shared_ptr<ui::ImageView> arrow();
    std::shared_ptr<ui::ImageView> thumbnail();
    std::shared_ptr<ui::View> line();

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;

private:
    void build(double width);
    void follow();
};
