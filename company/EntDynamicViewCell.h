#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
class WebView;
} // namespace ui

// The row of one article of a followed company: logo, name, title, the article's text in a
// web view that runs nothing, up to two pictures and "查看全文". Built in code. Main thread only.
class EntDynamicViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EntDynamicCell";

    static std::shared_ptr<EntDynamicViewCell> create();
    explicit EntDynamicViewCell(std::optional<std::string> reuseIdentifier);

    // The row height of an article item.
    static double heightForItem(const fnd::Value& item);
    // The minimal document holding `desc` as text: escaped, its line breaks kept.
    static std::string documentForDescription(const std::string& desc);

    // Sets every part from the item; parts the item lacks are cleared or hidden.
    void fill(const fnd::Value& item);

    // A tap on the logo or the name, with the view tapped.
    std::function<void(ui::View& tapped)> onCompanyTap;

    const std::shared_ptr<ui::ImageView>& entHeadImg() const { return entHeadImg_; }
    const std::shared_ptr<ui::Label>& entNameLab() const { return entNameLab_; }
    const std::shared_ptr<ui::Label>& entTitleLab() const { return entTitleLab_; }
    const std::shared_ptr<ui::Label>& entTimeLab() const { return entTimeLab_; }
    const std::shared_ptr<ui::WebView>& entContent() const { return entContent_; }
    const std::shared_ptr<ui::ImageView>& entImg1() const { return entImg1_; }
    const std::shared_ptr<ui::ImageView>& entImg2() const { return entImg2_; }
    const std::shared_ptr<ui::Label>& entDetailLab() const { return entDetailLab_; }
    const std::shared_ptr<ui::Label>& entDisplayTime() const { return entDisplayTime_; }

private:
    void build();

    std::shared_ptr<ui::ImageView> entHeadImg_;
    std::shared_ptr<ui::Label> entNameLab_;
    std::shared_ptr<ui::Label> entTitleLab_;
    std::shared_ptr<ui::Label> entTimeLab_;
    std::shared_ptr<ui::WebView> entContent_;
    std::shared_ptr<ui::ImageView> entImg1_;
    std::shared_ptr<ui::ImageView> entImg2_;
    std::shared_ptr<ui::Label> entDetailLab_;
    std::shared_ptr<ui::Label> entDisplayTime_;
};
