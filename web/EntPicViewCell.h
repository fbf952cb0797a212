#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

class EntPic;

namespace ui {
class ImageView;
class Label;
class LinkLabel;
class View;
}

// An article item of the job-talk picture list: its title, the view count, an optional tag and
// a small or a big picture, by the item's "showOption". Main thread only.
class EntPicViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EntPicCell";

    static std::shared_ptr<EntPicViewCell> create(std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    EntPicViewCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // A "showOption" of "2" shows the big picture on a 227-point row; others take 80.
    static double rowHeight(const EntPic& item);

    // Shows `item`; the first and last rows of a section get the section's outer lines. Every
    // picture and mark starts over, so a reused cell keeps nothing of its last item.
    void fill(const EntPic& item, bool firstRow, bool lastRow);

    const std::shared_ptr<ui::LinkLabel>& titleLab() const { return titleLab_; }
    const std::shared_ptr<ui::ImageView>& priseImg() const { return priseImg_; }
    const std::shared_ptr<ui::Label>& priseNumLab() const { return priseNumLab_; }
    const std::shared_ptr<ui::Label>& hotTag() const { return hotTag_; }
    const std::shared_ptr<ui::View>& line() const { return line_; }
    const std::shared_ptr<ui::ImageView>& titleImg() const { return titleImg_; }
    const std::shared_ptr<ui::ImageView>& bigPic() const { return bigPic_; }
    const std::shared_ptr<ui::View>& topLine() const { return topLine_; }
    const std::shared_ptr<ui::View>& bottomLine() const { return bottomLine_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::View> leftView_;
    std::shared_ptr<ui::View> rightView_;
    std::shared_ptr<ui::LinkLabel> titleLab_;
    std::shared_ptr<ui::ImageView> priseImg_;
    std::shared_ptr<ui::Label> priseNumLab_;
    std::shared_ptr<ui::Label> hotTag_;
    std::shared_ptr<ui::View> line_;
    std::shared_ptr<ui::ImageView> titleImg_;
    std::shared_ptr<ui::ImageView> bigPic_;
    std::shared_ptr<ui::View> leftEdge_;
    std::shared_ptr<ui::View> rightEdge_;
    std::shared_ptr<ui::View> topLine_;
    std::shared_ptr<ui::View> bottomLine_;
};
