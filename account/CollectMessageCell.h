#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}

// One favourite: a first line, a second line and the time it was kept, all turning white while
// the row is highlighted. The views are made once; fill() sets every text and frame anew.
// Main thread only.
class CollectMessageCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "collectMessageCell";
    static constexpr int kContainerTag = 100;
    static constexpr int kFirstLineTag = 1000;
    static constexpr int kSecondLineTag = 1001;
    static constexpr int kTimeTag = 1002;

    static std::shared_ptr<CollectMessageCell> create(
        std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    CollectMessageCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // `collectTime` is shown after "收藏于: ".
    void fill(const std::string& firstLine, const std::string& secondLine, const std::string& collectTime);

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& firstLine() const { return firstLine_; }
    const std::shared_ptr<ui::Label>& secondLine() const { return secondLine_; }
    const std::shared_ptr<ui::Label>& timeLine() const { return timeLine_; }

private:
    void whitenTexts();

    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::Label> firstLine_;
    std::shared_ptr<ui::Label> secondLine_;
    std::shared_ptr<ui::Label> timeLine_;
    std::shared_ptr<ui::View> line_;
};
