/*
 * Declares a screen that is at once a table, the receiver of a university choice and the delegate
 * of a web view, so control enters it from three sides. It keeps three separate lists of
 * universities: outside code can read and replace universityList_, can only read originalList_,
 * and has no access to committing_. Requests are sent with an int tag and come back through
 * requestFinished or requestFailed. The setters for the opener do no more than store a value, so a
 * change made once the view is up does not redraw anything by itself.
 */
#pragma once

#include "campus/SelectUniversityViewController.h"
#include "campus/UniversityLists.h"
#include "core/BaseViewController.h"
#include "platform/ui/WebViewDelegate.h"

#include <memory>
#include <string>

namespace net {
class HttpRequest;
}

namespace ui {
class Button;
class Label;
class View;
class WebView;
}

// Declared but not defined here, which is enough for the unique_ptr member. Destroying that
// pointer needs the full type, so the destructor must be defined in a source file that includes
// core/ServiceCall.h.
class ServiceCall;

// The universities whose new career talks the service announces to the student: the list held
// on the service, added to through the university choice, deleted from in delete mode, and
// committed as the ids to add and to delete. A student without the service passes the ordering
// page first, shown over the window; its two page commands act only on the configured web host.
// Main thread only; no reply reaches a screen that has left.
class JobTypeCustomViewController : public BaseViewController,
                                    public SelectUniversityDelegate,
                                    public ui::WebViewDelegate {
public:
    static constexpr int kCloseTagBase = 1000;
    // Shown text for a student who has the service; kNotCustomTips is its counterpart and says
    // that the service must be ordered first.
    static constexpr const char* kCustomTips
        = "您已开通宣讲会定制服务，Corvana将第一时间通知您定制学校最新宣讲会！";
    static constexpr const char* kNotCustomTips
        = "您尚未开通宣讲会定制服务，开通需订购《Corvana-校园招聘》，开通后Corvana将第一时间通知您定制学校最新宣讲会！";
    // Differs from kCustomTips in that the recruitment package is already held but universities
    // are still to be chosen, after which notices come by text message.
    static constexpr const char* kGoldTips
        = "您已开通《Corvana-校园招聘》业务，定制关注学校后，Corvana将第一时间短信通知您最新宣讲会！";

    // The result is held by shared_ptr from the start, which self() depends on to hand out further
    // shared ownership.
    static std::shared_ptr<JobTypeCustomViewController> create();
    JobTypeCustomViewController();
    ~JobTypeCustomViewController() override;

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    int isCustom() const { return isCustom_; }
    void setIsCustom(int custom) { isCustom_ = custom; }
    int isSub() const { return isSub_; }
    void setIsSub(int sub) { isSub_ = sub; }
    int isFromCustom() const { return isFromCustom_; }
    void setIsFromCustom(int fromCustom) { isFromCustom_ = fromCustom; }
    const UniversityLists::List& universityList() const { return universityList_; }
    // Replaces the working list only: originalList_ keeps its contents and the table is not
    // reloaded.
    void setUniversityList(UniversityLists::List list) { universityList_ = std::move(list); }
    const UniversityLists::List& originalList() const { return originalList_; }
    int isDelete() const { return isDelete_; }

    const std::shared_ptr<ui::Label>& tips() const { return tips_; }
    const std::shared_ptr<ui::Button>& commitBtn() const { return commitBtn_; }
    const std::shared_ptr<ui::Button>& selectBtn() const { return selectBtn_; }
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    const std::shared_ptr<ui::View>& delLastBgView() const { return delLastBgView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The load of the customised universities.
    void BdhDtmIShZYWTJbd() override;

    void longPressedDelete();
    void deleteSchool(ui::Button& button);
    void lastOneSchoolTips();
    void stillDelete();
    void quitDelte();
    void selectUniversityBtn();
    void SelectedUniversity(const UniversityLists::List& universities) override;
    void checkIsCustom();
    void CuostomCampusTalk();
    // Both arguments are strings, so the compiler does not notice a swap: the ids to add come
    // first, the ids to delete second.
    void CommitCustomUniversity(const std::string& add, const std::string& del);
    void back();

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The result decides whether the web view goes on with the load; false stops it.
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

private:
    enum Tag { LoadTag = 0, CommitTag = 2 };

    std::shared_ptr<JobTypeCustomViewController> self();
    // The method name is a view and owns no characters, so it must be copied if it is needed after
    // the call returns.
    void send(int tag, std::string_view method, const fnd::Value& parameters);
    void updateSelectTitle();
    void showWeb(const std::string& address);
    bool onWebHost(const ui::WebView& webView) const;

    UniversityLists::List universityList_;
    UniversityLists::List originalList_;
    UniversityLists::List committing_;
    int isCustom_ = 0;
    // Starts at 1, unlike the other int flags, which start at 0; an opener that does not call
    // setIsSub gets 1.
    int isSub_ = 1;
    int isFromCustom_ = 0;
    std::string url_;
    std::string ticks_;
    int isDelete_ = 0;
    bool onStack_ = false;
    bool committingNow_ = false;
    std::shared_ptr<ui::Label> tips_;
    std::shared_ptr<ui::Button> commitBtn_;
    std::shared_ptr<ui::Button> selectBtn_;
    std::shared_ptr<ui::WebView> web_;
    std::shared_ptr<ui::View> delLastBgView_;
    // A map holds one entry per key, so two requests under way together need different keys.
    std::map<int, std::pair<std::shared_ptr<net::HttpRequest>, fnd::Value>> pending_;
    std::unique_ptr<ServiceCall> calls_;
};
