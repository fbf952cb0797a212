#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "search/SubCityView.h"
#include "search/selectCityDelegate.h"

#include <memory>

// The city picker: the packaged provinces and cities of level 1 (never the whole country); a
// province with cities opens them as a second level, unless it is one of the four that are
// picked whole. The pick answers the delegate and returns to the screen below; without a
// delegate a tap changes nothing. Main thread only.
class CityPageViewController : public BaseViewController, public selectSubCityDelegate {
public:
    static std::shared_ptr<CityPageViewController> create();

    std::shared_ptr<selectCityDelegate> touchdelegate() const { return touchdelegate_.lock(); }
    void setTouchdelegate(std::weak_ptr<selectCityDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    // YES: a second-level pick also becomes the user's selected city.
    bool isUserCity() const { return isUserCity_; }
    void setIsUserCity(bool flag) { isUserCity_ = flag; }
    // Recomputed on every first-level tap: whether the tapped province opens its second level.
    bool isSelectLevel() const { return isSelectLevel_; }
    void setIsSelectLevel(bool flag) { isSelectLevel_ = flag; }
    bool isTwoLevel() const { return isTwoLevel_; }
    // Set to 2 by the campus screens; nothing shown depends on it.
    int citytype() const { return citytype_; }
    void setCitytype(int type) { citytype_ = type; }

    const fnd::Value& cityList() const { return cityList_; }
    const std::shared_ptr<SubCityView>& subCityView() const { return subCityView_; }
    // Whether a province is picked whole although it has cities.
    static bool isWholePick(const fnd::Value& entry);

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // The back button: from the second level back to the first, else leave without an answer.
    void PopViewController() override;

    void returnSubCtiy(const fnd::Value& city) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void answer(const fnd::Value& entry, bool keep);
    void showSecondLevel(bool shown);

    std::weak_ptr<selectCityDelegate> touchdelegate_;
    bool isUserCity_ = false;
    bool isSelectLevel_ = false;
    bool isTwoLevel_ = false;
    int citytype_ = 0;
    fnd::Value cityList_ = fnd::Value::array();
    std::shared_ptr<SubCityView> subCityView_;
};
