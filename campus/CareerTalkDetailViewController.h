#pragma once

#include "core/BaseViewController.h"
#include "model/CareerTalk.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class Timer;
}

namespace net {
class HttpRequest;
}

namespace ui {
class AlertView;
class Button;
class ImageView;
class Label;
class View;
class Window;
}

class ServiceCall;

// One career talk, named by the record's careerTalkId: its facts, the reminder and favourite
// controls, the notice, the error report and up to three related talks of its city. Openers
// that know only the id and the name pass a record holding just those. Main thread only; no
// reply reaches the screen once it has left its navigation stack.
class CareerTalkDetailViewController : public BaseViewController {
public:
    static constexpr const char* kTipsCloseKey = "CareerTalkDetailTipsClose";
    static constexpr int kShareImageTag = 101;
    static constexpr std::size_t kMaxRelated = 3;
    static constexpr int kFixedRows = 7;

    static std::shared_ptr<CareerTalkDetailViewController> create(CareerTalk careerTalk);
    static std::shared_ptr<CareerTalkDetailViewController> initWithCaeerTalk(CareerTalk careerTalk);
    explicit CareerTalkDetailViewController(CareerTalk careerTalk);
    ~CareerTalkDetailViewController() override;

    const CareerTalk& careerTalk() const { return careerTalk_; }
    const std::vector<fnd::Value>& correlationList() const { return correlationList_; }
    const fnd::Value& detailData() const { return detailData_; }

    // Whether a talk starting at `startTime` ("yyyy-MM-dd HH:mm:ss", device zone) may still be
    // reminded of: more than 23 whole hours ahead of the clock. An unreadable time counts as now.
    static bool displaySetRemind(const std::string& startTime);
    // The skin colour by the user's skin minus one (-1 for none; out of range as -1).
    static gfx::Color skinColor(int skinIndex);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void remindBtnClick();
    // The star: always an addition.
    void rightNavItemClicked() override;
    void shareBtnClick();
    void errorBtnClick();
    void removeShareImage();
    void tipsHideTapGestureRecognizer();

    const std::shared_ptr<ui::Button>& btnShare() const { return btnShare_; }
    const std::shared_ptr<ui::Button>& remindBtn() const { return remindBtn_; }
    const std::shared_ptr<ui::ImageView>& remindImgView() const { return remindImgView_; }
    const std::shared_ptr<ui::Label>& remindLabel() const { return remindLabel_; }
    const std::shared_ptr<ui::Button>& collectnBtn() const { return collectnBtn_; }
    const std::shared_ptr<ui::Button>& errorBtn() const { return errorBtn_; }
    const std::shared_ptr<ui::Label>& kindlyReminderLabel() const { return kindlyReminderLabel_; }
    const std::shared_ptr<ui::Label>& recentlyLabel() const { return recentlyLabel_; }
    const std::shared_ptr<ui::ImageView>& shareImgView() const { return shareImgView_; }
    const std::shared_ptr<ui::View>& tipsView() const { return tipsView_; }
    // The reminder's alert while it shows.
    const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    enum class Kind { Detail, ShareText, Correlation, Collect, Remind };
    using Success = std::function<void(CareerTalkDetailViewController&, const fnd::Value& reply)>;
    // `replied`: the service answered with a refusal (or an unreadable body) rather than no reply.
    using Failure = std::function<void(CareerTalkDetailViewController&, bool replied)>;

    std::shared_ptr<CareerTalkDetailViewController> self();
    void buildRemindCell();
    void buildRecentlyCell();
    void initTipsView();
    void initShareImage();
    void getDetail(const std::string& talkId);
    void getShareText();
    void getCorrelation();
    void setCollect();
    void setRemind();
    // Posts through the block client; `onSuccess` hears a 2000 reply, a refusal shows its text,
    // a failure the network alert. Only the latest post of a kind counts.
    void post(Kind kind, std::string_view method, const fnd::Value& parameters, Success onSuccess,
              Failure onFailure = {});
    void handleDetail(const fnd::Value& data);
    void handleCorrelation(const fnd::Value& reply, bool succeeded);
    void displayKindlyReminder();
    void setRemindImgWithLabel(const std::string& state);
    void setRemindSuccess(const std::string& state);
    void showShareImage(bool shown);
    void pushSignIn();
    void push(std::shared_ptr<ui::ViewController> screen);
    bool signedIn() const { return userId_ && !userId_->empty(); }

    CareerTalk careerTalk_;
    std::optional<std::string> userId_;
    fnd::Value detailData_;
    std::vector<fnd::Value> correlationList_;
    std::vector<std::string> iconList_;
    std::vector<std::string> titleList_;
    int skinIndex_ = -1;
    bool isBack_ = false;
    bool onStack_ = false;
    bool remindRunning_ = false;
    bool collectRunning_ = false;
    bool tipsShown_ = false;
    bool badgeScrolledAway_ = false;
    int overlayCount_ = 0;
    std::weak_ptr<ui::Window> window_;
    std::shared_ptr<ui::Button> btnShare_;
    std::shared_ptr<ui::TableViewCell> remindCell_;
    std::shared_ptr<ui::TableViewCell> recentlyCell_;
    std::shared_ptr<ui::Button> remindBtn_;
    std::shared_ptr<ui::ImageView> remindImgView_;
    std::shared_ptr<ui::Label> remindLabel_;
    std::shared_ptr<ui::Button> collectnBtn_;
    std::shared_ptr<ui::Label> kindlyReminderLabel_;
    std::shared_ptr<ui::Label> recentlyLabel_;
    std::shared_ptr<ui::Button> errorBtn_;
    std::shared_ptr<ui::ImageView> shareImgView_;
    std::shared_ptr<ui::View> tipsView_;
    std::shared_ptr<ui::AlertView> alert_;
    std::shared_ptr<fnd::Timer> alertTimer_;
    std::map<Kind, std::shared_ptr<net::HttpRequest>> latest_;
    std::unique_ptr<ServiceCall> calls_;
};
