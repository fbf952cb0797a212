#pragma once

#include "core/BaseViewController.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/WebViewDelegate.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
class WebView;
}

class EntPic;
class ServiceCall;
class TaggedRequests;

// One article of a company or of the service: its body in a web view as tall as its content,
// a bottom bar with the comment box and the comments button, and a share button that slides
// up a panel of six share channels and the favourite. Unless the opener hides them, a "前往企业" item and a
// button under the body lead to the company. The article is loaded on every appearance, so
// its counts are current after the comment input or the list. The body runs no script and
// loads no link: a tapped web address opens outside the client. Main thread only; no reply
// reaches a screen that has left.
class ArticleDetailViewController : public BaseViewController,
                                    public ui::TextFieldDelegate,
                                    public ui::WebViewDelegate {
public:
    static constexpr const char* kDetailMethod = "/ent/articleDetail";
    static constexpr const char* kNetworkFailureText = "网络异常，请检查网络设置";
    static constexpr const char* kCompanyButtonTitle = "了解该企业更多咨询和职位";
    static constexpr double kPanelHeight = 250;
    static constexpr int kCollectLabelTag = 2888;
    static constexpr const char* kShareTextMethod = "/inviteCode/getShareText";
    static constexpr const char* kShareKey = "AD_ENT_ARTICLE_SHARE";

    static std::shared_ptr<ArticleDetailViewController> create();
    ArticleDetailViewController();
    ~ArticleDetailViewController() override;

    const std::string& articleID() const { return articleID_; }
    void setArticleID(std::string articleID) { articleID_ = std::move(articleID); }
    // Anything but 0 hides the ways to the company.
    int flag() const { return flag_; }
    void setFlag(int flag) { flag_ = flag; }
    // "9" and "10" also hide them.
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    bool showsCompany() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    bool textFieldShouldBeginEditing(ui::TextField& textField) override;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidChangeContentHeight(ui::WebView& webView) override;

    void commentBtnClick();
    void shareBtnClick();
    // A channel of the panel (0 to 5): its share text is fetched, then posted to it.
    void shareChannelClick(int index);
    void collectBtnClick();
    void goToCompany();

    const std::shared_ptr<EntPic>& entArticle() const { return entArticle_; }
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    const std::shared_ptr<ui::TextField>& commentField() const { return commentField_; }
    const std::shared_ptr<ui::Button>& commentBtn() const { return commentBtn_; }
    const std::shared_ptr<ui::Button>& shareBtn() const { return shareBtn_; }
    const std::shared_ptr<ui::ImageView>& moreView() const { return moreView_; }
    const std::shared_ptr<ui::Button>& collectBtn() const { return collectBtn_; }
    const std::shared_ptr<ui::Label>& collectLabel() const { return collectLabel_; }
    // Nothing until a body has loaded on a screen that shows the company.
    const std::shared_ptr<ui::Button>& companyBtn() const { return companyBtn_; }
    bool collecting() const { return collecting_; }
    // The channel tapped last.
    int count() const { return count_; }
    // A channel's share text is still on its way.
    bool fetchingShareText() const;

private:
    std::shared_ptr<ArticleDetailViewController> self();
    void initBottomBar();
    void initShareButton();
    void initMoreView();
    void loadArticle();
    void fitBody(ui::WebView& webView);
    void showCollected();
    void postShare(int index, std::string text);
    std::string articleText(const char* key) const;

    std::string articleID_;
    int flag_ = 0;
    std::string type_;
    std::shared_ptr<EntPic> entArticle_;
    std::shared_ptr<ui::WebView> web_;
    std::shared_ptr<ui::TextField> commentField_;
    std::shared_ptr<ui::Button> commentBtn_;
    std::shared_ptr<ui::Button> shareBtn_;
    std::shared_ptr<ui::ImageView> moreView_;
    std::shared_ptr<ui::Button> collectBtn_;
    std::shared_ptr<ui::Label> collectLabel_;
    std::shared_ptr<ui::Button> companyBtn_;
    bool collecting_ = false;
    int count_ = 0;
    std::unique_ptr<TaggedRequests> requests_;
    std::unique_ptr<ServiceCall> calls_;
};
