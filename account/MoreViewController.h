#pragma once

#include "account/SkinSetting.h"
#include "core/BaseViewController.h"
#include "platform/ui/ActionSheetDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
}

// The settings of the signed-in user: the four skins as swatches (a skin changes on the service
// first, then every bar of the tab frame and the stored record follow), the security list, the
// about screen, the feedback form and signing out. Main thread only.
class MoreViewController : public BaseViewController, public ui::ActionSheetDelegate {
public:
    static constexpr int kSkinCount = 4;
    static constexpr const char* kSwitchingText = "正在切换皮肤";

    static std::shared_ptr<MoreViewController> initWithUserId(std::string userId);
    const std::string& userId() const { return userId_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

    // The stored skin read as an integer; 1 for a skin that is missing, empty or not 1 to 4.
    static int currentSkin();
    // A tap on swatch `skin` (1 to 4): a skin other than the ticked one is sent to the service,
    // unless a change is still out.
    void changeSkin(int skin);
    void setUserSkin(int skin);
    // Signs out, puts every bar back in skin 1 and returns to the root of the stack.
    void signOut();

    // Every tick made so far (tag: its skin), in the order the swatch rows were built.
    const std::vector<std::shared_ptr<ui::ImageView>>& selectIconList() const { return selectIconList_; }
    const std::vector<std::string>& titleList() const { return titleList_; }

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

private:
    std::shared_ptr<MoreViewController> self()
    {
        return std::static_pointer_cast<MoreViewController>(shared_from_this());
    }
    std::shared_ptr<ui::TableViewCell> swatchRow();
    void skinAccepted(int skin);

    std::string userId_;
    std::vector<std::string> titleList_;
    std::vector<std::string> iconList_;
    std::vector<std::shared_ptr<ui::ImageView>> selectIconList_;
    SkinSetting skinSetting_;
};
