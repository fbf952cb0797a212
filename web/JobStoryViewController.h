#pragma once

#include "core/BaseViewController.h"
#include "core/TaggedRequests.h"
#include "platform/foundation/Value.h"
#include "platform/ui/WebViewDelegate.h"
#include "web/PageScreens.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class EntPic;

namespace ui {
class TableView;
class TableViewCell;
class WebView;
}

// The web host's job-talk page, titled "职说", over the whole screen below the status bar while
// it is shown. Signed in, it enters the site through the web root's sign-in address with a
// ticket and the colour of the user's skin; its pages drive the client through a smaller command
// set than the in-app page's, opening the same screens. Nothing opens it yet. It also knows how
// to list article groups under a carousel of header pictures, though it shows no list and
// nothing fills one.
class JobStoryViewController : public BaseViewController, public ui::WebViewDelegate {
public:
    static std::shared_ptr<JobStoryViewController> create();
    JobStoryViewController();
    ~JobStoryViewController() override;

    const std::string& url() const { return url_; }
    const std::string& ticks() const { return ticks_; }
    // Nothing until the view loads.
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    // 1: the next appearance keeps the page as it is (coming back from a screen a command opened).
    int isNotLoad() const { return isNotLoad_; }
    // A request of the page is still on its way.
    bool waiting() const { return requests_.waiting(); }

    // The site's "bgcolor" for a skin: the first two skins swap, others stay as they are.
    static std::string colourForSkin(const std::string& skin);
    // The statement defining `jobclient` in the job-talk pages, evaluated after each finished load.
    static std::string_view pageScript();

    // Asks for the web sign-in ticket; its reply enters the site.
    void BdhDtmIShZYWTJbd() override;
    // The share text asked of the service; its reply changes nothing on the page.
    void getStatusData();
    void back();

    // What a page may ask of the client beyond the screens it shares with the in-app page.
    // Signed in, the ticket again; signed out, the sign-in.
    void loginmethod();
    // The share panel, which checks the phone binding itself.
    void invitefriends(const std::string& text);
    // The phone binding; the page stays as it is afterwards.
    void bindPhone();

    // The picture list: section 0 holds the carousel, section k the items of group k - 1.
    void setGroupList(std::vector<std::vector<std::shared_ptr<EntPic>>> groups) { groupList_ = std::move(groups); }
    // Header pictures, each with its link under "iosLink".
    void setImageList(fnd::Value pictures) { imageList_ = std::move(pictures); }
    int numberOfSections() const { return static_cast<int>(groupList_.size()) + 1; }
    int numberOfRows(int section) const;
    double rowHeight(int section, int row) const;
    double headerHeight(int section) const { return section == 0 ? 0 : 10; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, int section, int row) const;
    // Opens the item: the advanced job search, the lecture hall, else its article.
    void didSelectItem(int section, int row);
    // The item opened last, as (section, row).
    const std::optional<std::pair<int, int>>& indexPathRow() const { return indexPathRow_; }
    // Routes the link of the header picture under the carousel's offset; the activity zone's
    // link opens nothing from here.
    void clickWebView(double carouselOffsetX);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

private:
    PageScreens screens() { return PageScreens(sharedBase()); }
    void runCommand(const std::string& address);
    void load(const std::string& address);

    std::string url_;
    std::string ticks_;
    int isNotLoad_ = 0;
    std::shared_ptr<ui::WebView> web_;
    TaggedRequests requests_;
    std::vector<std::vector<std::shared_ptr<EntPic>>> groupList_;
    fnd::Value imageList_ = fnd::Value::array();
    std::optional<std::pair<int, int>> indexPathRow_;
};
