#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"
#include "search/HotSearchDeleget.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
}

// The hot keywords as wrapping rows of buttons; a tap tells hotDeleget the button's keyword.
// Entries are dictionaries whose "hotSearchKey" is the text. Main thread only.
class HotSearchCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "hotJob";
    static constexpr double kFontSize = 14;
    static constexpr double kButtonHeight = 27;
    static constexpr double kRowStep = 32;

    static std::shared_ptr<HotSearchCell> create(std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));
    HotSearchCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    const fnd::Value& arrList() const { return arrList_; }
    std::shared_ptr<HotSearchDeleget> hotDeleget() const { return hotDeleget_.lock(); }
    void setHotDeleget(std::weak_ptr<HotSearchDeleget> delegate) { hotDeleget_ = std::move(delegate); }

    // Rebuilds the buttons for `entries`: from (15, 5), each its text's width + 30 wide and
    // 27 high, 5 apart; a button whose right edge reaches the screen width − 15 starts a new
    // row 32 lower, unless it is alone on its row already.
    void cellSetlistDataView(const fnd::Value& entries);
    // The height the cell needs for `entries`: 10 when there are none, else the last row's
    // top + 27 + 5.
    static double heitForCell(const fnd::Value& entries);
    // The width of the text in Helvetica of that size, measured within 320 points.
    static double widthForString(const std::string& text, double fontSize);
    void hotSearchBtnClick(const ui::Button& button);

    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

private:
    struct Place {
        double x = 0;
        double y = 0;
        double width = 0;
    };
    static std::vector<Place> placesFor(const fnd::Value& entries);

    fnd::Value arrList_ = fnd::Value::array();
    std::weak_ptr<HotSearchDeleget> hotDeleget_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
};
