#pragma once

#include "core/BaseViewController.h"
#include "platform/services/SharePost.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class View;
}

// What a report screen does with the share text the panel fetched for a channel.
class ExamResultShareDelegate {
public:
    virtual ~ExamResultShareDelegate() = default;
    virtual void shareTextWithTypes(const std::string& text, const std::vector<svc::ShareChannel>& types) = 0;
};

// The panel a report screen slides up over itself to share the report: six channels and
// "取消", with the rest of the window dimmed. A channel fetches the service's share text for
// the report and hands it to the delegate. Never pushed: only its view is placed over the
// report screen's. Main thread only.
class ExamResultShareViewController : public BaseViewController {
public:
    static constexpr int kTargetTagBase = 1000;
    static constexpr double kPanelHeight = 250;
    static constexpr double kSlideSeconds = 0.5;
    static constexpr const char* kShareTextMethod = "/tec/shareText";

    static std::shared_ptr<ExamResultShareViewController> initUserId(std::string userId, int examType);
    ~ExamResultShareViewController() override;

    const std::string& userId() const { return userId_; }
    int examType() const { return examType_; }
    const std::vector<svc::ShareChannel>& shareList() const { return shareList_; }
    // True from the opener's show until hide().
    bool isShow() const { return isShow_; }
    void setIsShow(bool show) { isShow_ = show; }
    void setDelegate(std::weak_ptr<ExamResultShareDelegate> delegate) { delegate_ = std::move(delegate); }
    // On the application's first window while the panel is up; hidden until the slide ends.
    const std::shared_ptr<ui::View>& maskView() const { return maskView_; }

    void viewDidLoad() override;
    // Slides the panel up from the bottom of `view`.
    void showInView(const std::shared_ptr<ui::View>& view);
    // Takes the mask away at once and slides the panel down; targets take no tap from now on.
    void hide();
    void shareItemDidClicked(ui::Button& button);
    // Fetches the share text for the target; the reply goes to the delegate with its channel.
    void getShareText(int index);
    void shareItemWithTypes(const std::string& text, const std::vector<svc::ShareChannel>& types);

private:
    std::string userId_;
    int examType_ = 0;
    std::vector<svc::ShareChannel> shareList_;
    bool isShow_ = false;
    bool hiding_ = false;
    std::weak_ptr<ExamResultShareDelegate> delegate_;
    std::shared_ptr<ui::View> maskView_;
};
