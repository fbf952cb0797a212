#pragma once

#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

// A row of the followed companies: picture, name, the follow button (selected = not
// followed), an arrow and a separator. Built in code. Main thread only.
class BookViewCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 60;

    static std::shared_ptr<BookViewCell> create(std::optional<std::string> reuseIdentifier);
    explicit BookViewCell(std::optional<std::string> reuseIdentifier);

    // A tap on the follow button, with the button.
    std::function<void(ui::Button& button)> onFollowTap;

    const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
    const std::shared_ptr<ui::Label>& nameLab() const { return nameLab_; }
    const std::shared_ptr<ui::Button>& BookBtn() const { return bookBtn_; }
    const std::shared_ptr<ui::ImageView>& jiantouView() const { return jiantouView_; }
    const std::shared_ptr<ui::View>& line() const { return line_; }

private:
    void build();

    std::shared_ptr<ui::ImageView> headImageView_;
    std::shared_ptr<ui::Label> nameLab_;
    std::shared_ptr<ui::Button> bookBtn_;
    std::shared_ptr<ui::ImageView> jiantouView_;
    std::shared_ptr<ui::View> line_;
};
