#pragma once

#include "assessment/ExamResultShareViewController.h"
#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace fnd {
class XmlDocument;
}

namespace net {
class HttpRequest;
}

namespace ui {
class Button;
class ScrollView;
}

// The frame every assessment report screen shares: its title and "分享" bar item, a page that
// scrolls, one fetch of the user's report of one type under the loading overlay, and sharing
// through the sliding panel. Subclasses lay the report out in layoutReport(), which runs once,
// after a successful reply, also when the report did not parse (xmlDoc() is null then). A
// reply reaches only a screen still on its navigation stack. Main thread only.
class ExamReportViewController : public BaseViewController, public ExamResultShareDelegate {
public:
    static constexpr const char* kReportMethod = "/tec/reportDetail";
    static constexpr const char* kShareItemTitle = "分享";
    static constexpr const char* kShareButtonTitle = "将测评结果分享给Corvana好友吧";
    static constexpr const char* kSharedText = "分享成功！";

    ~ExamReportViewController() override;

    const std::string& reportUserId() const { return userId_; }
    // The report type, 1 to 6: the "type" of the fetch and of the share text.
    int examType() const { return examType_; }
    // The parsed report; null before the reply and when it did not parse.
    const std::shared_ptr<const fnd::XmlDocument>& xmlDoc() const { return xmlDoc_; }
    void setXmlDoc(std::shared_ptr<const fnd::XmlDocument> document) { xmlDoc_ = std::move(document); }
    // Every view of the report goes here; as wide as the screen.
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    // The panel of the last share; null before the first.
    const std::shared_ptr<ExamResultShareViewController>& shareViewController() const { return shareViewController_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Leaving the stack takes the sharing panel's mask off the window.
    void viewWillDisappear(bool animated) override;

    // Called once, from viewDidLoad().
    void getReportDetails();
    // The "分享" item's and the share button's action: a new panel, unless one is up.
    void shareBtnDidClicked();
    // Posts the text alone to each channel; "分享成功！" when a post went out.
    void shareTextWithTypes(const std::string& text, const std::vector<svc::ShareChannel>& types) override;

protected:
    ExamReportViewController(std::string userId, int examType, std::string title);

    // The screen's layout entry point.
    virtual void layoutReport() = 0;

    // The share button that ends a report page, at (10, y, W − 20, 40) in the page, which then
    // scrolls to 100 below it.
    std::shared_ptr<ui::Button> addShareButton(double y);

private:
    bool onStack() const { return navigationController() != nullptr; }

    std::string userId_;
    int examType_ = 0;
    std::string title_;
    std::shared_ptr<const fnd::XmlDocument> xmlDoc_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ExamResultShareViewController> shareViewController_;
    std::shared_ptr<net::HttpRequest> request_;
};
