#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The row of the pickers: a label and a marker picture (a tick or an arrow) in a clear
// container, optionally a light line along the bottom. The label and the marker follow the
// row's highlight. The views keep the tags of the screen that made the row.
class ChoiceRowCell : public ui::TableViewCell {
public:
    struct Look {
        int containerTag;
        int textTag;
        int markerTag;
        gfx::Font font;
        gfx::Rect markerFrame;
        const char* markerImage;
        const char* highlightedMarkerImage;
        bool markerHidden = false;
        bool bottomLine = true;
    };

    // A row `width` wide and of the table's default height.
    static std::shared_ptr<ChoiceRowCell> create(const std::string& identifier, double width, const Look& look);
    ChoiceRowCell(const std::string& identifier, const Look& look);

    std::shared_ptr<ui::Label> text();
    std::shared_ptr<ui::View> marker();

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;

private:
    void build(double width);
    void follow();

    Look look_;
};
