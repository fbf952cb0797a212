#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
}

// The row a search shows when it found nothing: a picture and a short text, 220 points high.
// Nothing to fill. Main thread only.
class MainTableCellNoJobImage : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MainTableCellNoJobImage";
    static constexpr double kRowHeight = 220;

    static std::shared_ptr<MainTableCellNoJobImage> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    MainTableCellNoJobImage(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
    const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }

private:
    std::shared_ptr<ui::ImageView> pictureView_;
    std::shared_ptr<ui::Label> tipLabel_;
};
