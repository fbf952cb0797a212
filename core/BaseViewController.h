#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"
#include "platform/net/HttpRequestDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class BarButtonItem;
class Button;
class Label;
class ProgressHUD;
class RefreshView;
class ScrollView;
class TableView;
} // namespace ui

class CommonBackBtn;
class MBProgressSub;

// The base of most screens: the back button and the right text item of the navigation bar, a
// table or a scroll view, the no-data label, the two loading overlays, the pull-up footer that
// asks for the next page, the QQ bind overlay and small text utilities. Every view here is
// nothing until its init... method makes it. The screen is its table's data source and delegate
// with one section and no rows. Main thread only, except where a method says otherwise.
class BaseViewController : public ui::ViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::AlertViewDelegate,
                           public net::HttpRequestDelegate,
                           public ui::GestureRecognizerDelegate {
public:
    static std::shared_ptr<BaseViewController> create();
    BaseViewController();
    ~BaseViewController() override;

    std::shared_ptr<BaseViewController> sharedBase()
    {
        return std::static_pointer_cast<BaseViewController>(shared_from_this());
    }

    void viewDidLoad() override;

    // Navigation bar.
    virtual void initNavBar();
    // REQUIRES: initNavBar() was called.
    void setBackBtmTitle(const std::string& title);
    virtual void PopViewController();
    void initRightNavBtm();
    // The right item's action; screens that call initRightNavBtm() override it.
    virtual void rightNavItemClicked();
    // REQUIRES: initRightNavBtm() was called.
    void setRightNavBtmTitle(std::string title);

    // Table and scroll view.
    void initTableView();
    void initScrollView();
    // Made hidden; screens show it when a list comes back empty.
    void initNoDataTips(const gfx::Rect& frame, std::string text);

    // Loading overlays. startLoadingAnimation() runs on the main thread; the others may be
    // called from any thread: they hand their work to the main queue.
    void initProgress();
    void startLoadingAnimation();
    void endLoadingAnimation();
    void initProgressSub();
    void startLoadingAnimationSub(std::string identifier);
    void hidLoadingAnimationSubWithTag(std::string identifier);

    // Paging: a pull on the footer calls BdhDtmIShZYWTJbd() and ends the footer's refreshing
    // 1.0 s later, if the screen still exists then. REQUIRES: initTableView() was called.
    void addFooter();
    virtual void doneWithView(ui::RefreshView& view);
    // Loads the screen's data (the next page, when the footer calls it). Empty here.
    virtual void BdhDtmIShZYWTJbd();

    // Sends one behaviour record at once.
    void logAdds(const std::string& code);

    // The QQ bind overlay, laid over the application's first window: the sign-in screen calls
    // this when a QQ account is not known to the service yet.
    void BindQQNickName(std::string openid, std::string nickname);
    void initBindView();
    void bindBtnClick();
    // "不用了": registers the QQ account and signs in with it on a worker under the progress
    // overlay; a failure drops the placeholder record.
    void cancelBindClick();
    // After "不用了" has signed the QQ account in, on the main thread: reloads the table.
    virtual void didSignInFromBindOverlay();
    const std::string& openid() const { return openid_; }
    const std::string& nickname() const { return nickname_; }
    static constexpr int kBindDimTag = 1888;
    static constexpr int kBindCardTag = 1999;

    // Points, in "Helvetica" of `fontSize`: the height of the text wrapped at `width`, and the
    // width of the text broken by characters at 320.
    static float heightForStringFontSizeAndWidth(const std::string& text, double fontSize, double width);
    static float widthForStringFontSize(const std::string& text, double fontSize);
    // A 1 × 1 picture of the colour.
    static gfx::Image imageWithColor(gfx::Color color);
    // For "yyyy-MM-dd HH:mm:ss": " HH:mm:ss" when the day is today (device time zone), else
    // "MM-dd". A text too short for a date and a time, or whose date does not read, comes back
    // as it is.
    static std::string disPlayTimeLab(const std::string& text);

    // Table defaults: one section, no rows, a default cell "Cell".
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;

    const std::shared_ptr<CommonBackBtn>& leftBtn() const { return leftBtn_; }
    const std::shared_ptr<ui::BarButtonItem>& rightNavItem() const { return rightNavItem_; }
    const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }
    void setRightBtn(std::shared_ptr<ui::Button> button) { rightBtn_ = std::move(button); }
    const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
    void setTitleLab(std::shared_ptr<ui::Label> label) { titleLab_ = std::move(label); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    void setTable(std::shared_ptr<ui::TableView> table) { table_ = std::move(table); }
    const std::shared_ptr<ui::ScrollView>& scroll() const { return scroll_; }
    const std::shared_ptr<ui::Label>& NoDataTips() const { return noDataTips_; }
    const std::shared_ptr<ui::ProgressHUD>& HUD() const { return hud_; }
    const std::shared_ptr<MBProgressSub>& hudSub() const { return hudSub_; }
    const std::shared_ptr<ui::RefreshView>& footer() const { return footer_; }
    const std::shared_ptr<ui::RefreshView>& header() const { return header_; }
    void setHeader(std::shared_ptr<ui::RefreshView> header) { header_ = std::move(header); }

private:
    void removeBindViews();

    std::shared_ptr<CommonBackBtn> leftBtn_;
    std::shared_ptr<ui::BarButtonItem> rightNavItem_;
    std::shared_ptr<ui::Button> rightBtn_;
    std::shared_ptr<ui::Label> titleLab_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::ScrollView> scroll_;
    std::shared_ptr<ui::Label> noDataTips_;
    std::shared_ptr<ui::ProgressHUD> hud_;
    std::shared_ptr<MBProgressSub> hudSub_;
    std::shared_ptr<ui::RefreshView> footer_;
    std::shared_ptr<ui::RefreshView> header_;
    std::string openid_;
    std::string nickname_;
};
