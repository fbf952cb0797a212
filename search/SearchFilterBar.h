#pragma once

#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "views/InfiniteTreeView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// The bar of filter buttons under a job list's navigation bar, with its dimming cover, the
// slide line under the tapped button and the drop-down list. Each button shows its filter's
// current value as its title; a screen derives its request values from those texts. Button i
// has tag 1111 + i, its name label 2222 + i and its arrow 3333 + i. A choice in the list closes
// it and calls `onChoice`; a tap on a picker filter calls `onPicker` instead of opening the
// list. The bar is the list's data source and delegate. Main thread only.
class SearchFilterBar : public PushTreeViewDataSource,
                        public PushTreeViewDelegate,
                        public std::enable_shared_from_this<SearchFilterBar> {
public:
    static constexpr int kButtonTagBase = 1111;
    static constexpr int kLabelTagBase = 2222;
    static constexpr int kArrowTagBase = 3333;
    static constexpr double kButtonWidth = 64;
    static constexpr double kRowHeight = 40;
    static constexpr double kListHeight = 200;
    static constexpr double kSlideDuration = 0.2;

    enum class ListKind {
        // A two-level city table: entries with "cityCode", "cityName" and maybe "cityList".
        Cities,
        // A code table: entries of one pair, code → display text.
        Codes,
        // Opens a picker of the screen's own; its list is never shown.
        Picker,
    };

    struct Filter {
        std::string name;
        std::string defaultValue;
        ListKind kind = ListKind::Codes;
        // Shared, not copied: REQUIRES it outlives the bar (the package's lists live as long as
        // the program). Null for no list.
        const fnd::Value* list = nullptr;
        // The request value while the button shows the default.
        std::string defaultCode;
        double labelWidth = 40;
    };

    // Where the bar stands and how it is drawn; the search screen's by default.
    struct Style {
        double top = 64;
        double buttonHeight = 40;
        double titleFontSize = 8;
        double titleTopInset = 25;
        gfx::Color selectedColor = gfx::Color::fromRgb255(111, 176, 204);
        double coverAlpha = 0.3;
    };

    // Builds the bar into `host` (the screen's view) as far down as `bottom`.
    static std::shared_ptr<SearchFilterBar> create(std::vector<Filter> filters, ui::View& host, double bottom);
    static std::shared_ptr<SearchFilterBar> create(std::vector<Filter> filters, ui::View& host, double bottom,
                                                   Style style);
    SearchFilterBar(std::vector<Filter> filters, Style style);

    std::function<void()> onChoice;
    // The picker filter was tapped: the screen shows its picker.
    std::function<void(int index)> onPicker;
    // A list filter was tapped and its list opened: the screen hides its picker.
    std::function<void(int index)> onList;

    // A button's action: draws it selected and opens its list (or calls onPicker).
    void searchBtnClick(int index);
    // Draws the button selected and moves the slide line under it, without opening anything.
    void selectButton(int index);
    // Closes the list and calls onChoice.
    void hideCoverAndPushThree();
    // The cover's tap: closes the list; nothing is chosen.
    void bgTappedAction();
    bool isListOpen() const;

    std::size_t count() const { return filters_.size(); }
    const Filter& filter(int index) const { return filters_.at(static_cast<std::size_t>(index)); }
    std::string buttonText(int index) const;
    void setButtonText(int index, const std::string& text);
    bool isDefault(int index) const { return buttonText(index) == filter(index).defaultValue; }
    // The code of `value` in the filter's list: of the entries that carry the text, the last
    // one's first such code; "" when none does.
    std::string getSearchConditionKeyByValue(int index, const std::string& value) const;
    // The button's request value: the default code while it shows the default, else its
    // code in the list. Not for the city filter, whose value the screen derives.
    std::string codeOf(int index) const;

    // The city choice the region button shows, once a person made one in the list: the
    // first-level entry and, above 0, the city of its "cityList" (k − 1).
    struct CityChoice {
        std::size_t level1 = 0;
        std::size_t level2 = 0;
    };
    const std::optional<CityChoice>& committedCity() const { return committedCity_; }
    // The entry of a committed choice: its "cityCode" and "cityName"; nothing when the
    // choice no longer lies in the table.
    std::optional<fnd::Value> cityOf(int index, const CityChoice& choice) const;

    const std::shared_ptr<ui::Button>& button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    const std::shared_ptr<ui::View>& coverView() const { return coverView_; }
    const std::shared_ptr<ui::ImageView>& slideLine() const { return slideLine_; }
    // Made the first time it is asked for or opened.
    const std::shared_ptr<InfiniteTreeView>& pushTreeView() const;
    const std::shared_ptr<ui::View>& hideBar() const { return hideBar_; }
    int selectBtnIndex() const { return selectBtnIndex_; }
    std::size_t level1rowIndex() const { return level1rowIndex_; }
    std::size_t selectLevelTwoIndex() const { return selectLevelTwoIndex_; }

    // PushTreeViewDataSource and PushTreeViewDelegate.
    int numberOfSectionsInLevel(long level) override;
    int numberOfRowsInLevelSection(long level, int section) override;
    std::shared_ptr<ui::TableViewCell> pushTreeViewLevelIndexPath(InfiniteTreeView& tree, long level,
                                                                  const ui::IndexPath& indexPath) override;
    void pushTreeViewWillReloadAtLevelCurrentLevelLevelIndexPath(InfiniteTreeView&, long, long,
                                                                 const std::optional<ui::IndexPath>&) override { }
    bool pushTreeViewHasNextLevelCurrentLevelIndexPath(InfiniteTreeView& tree, long level,
                                                       const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> pushTreeViewLevelViewForHeaderInSection(InfiniteTreeView&, long, int) override
    {
        return nullptr;
    }
    double pushTreeViewLevelHeightForHeaderInSection(InfiniteTreeView&, long, int) override { return 0; }
    double pushTreeViewLevelHeightForRowAtIndexPath(InfiniteTreeView&, long, const ui::IndexPath&) override
    {
        return kRowHeight;
    }

private:
    void build(ui::View& host, double bottom);
    void showList(bool shown);
    std::string rowText(long level, int row) const;
    const fnd::Value* entryAt(int index, std::size_t row) const;
    const fnd::Value* citiesOf(const fnd::Value& entry) const;
    void commitCity(std::size_t level1, std::size_t level2, const std::string& name);

    std::vector<Filter> filters_;
    Style style_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::shared_ptr<ui::View> coverView_;
    std::shared_ptr<ui::ImageView> slideLine_;
    std::weak_ptr<ui::View> host_;
    double listTop_ = 0;
    mutable std::shared_ptr<InfiniteTreeView> pushTreeView_;
    std::shared_ptr<ui::View> hideBar_;
    int selectBtnIndex_ = 0;
    std::size_t level1rowIndex_ = 0;
    std::size_t selectLevelTwoIndex_ = 0;
    std::optional<CityChoice> committedCity_;
};
