#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ui {
class Button;
class ScrollView;
class TextView;
}

// One job fair: its name, source, six facts and description, a favourite button at the bottom
// and "分享" on the bar. The detail is loaded again on every appearance, on a worker with the
// overlay up; the favourite follows the loaded `isCollected` and takes no taps before a detail
// has loaded or while its own call runs. Main thread only.
class JobFairDetailViewController : public BaseViewController {
public:
    static constexpr const char* kShareKey = "CLIENT_SHARE_COMPUS";

    static std::shared_ptr<JobFairDetailViewController> create();
    JobFairDetailViewController();
    ~JobFairDetailViewController() override;

    void setRecruitId(std::string id) { recruitId_ = std::move(id); }
    const std::string& recruitId() const { return recruitId_; }

    const std::shared_ptr<ui::Button>& btnCollect() const { return btnCollect_; }
    const std::shared_ptr<ui::Button>& btnShare() const { return btnShare_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::TextView>& descView() const { return descView_; }
    // "<city>name" of the detail shown; nothing before one has been shown.
    const std::optional<std::string>& shareContent() const { return shareContent_; }

    void viewDidLoad() override;
    // Shows the bar and its share button; it lives on the shared bar, so leaving hides it.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Starts a load of the detail.
    void initControls();
    // Builds the page of a detail; nothing builds the captions alone.
    void showJobFairDetailInfo(const std::optional<fnd::Value>& detail);
    void btnColloectDidselect();
    // Share: the screen below the bar as a picture, and the share panel.
    void rightNavItemClicked() override;

private:
    void setKept(bool kept);
    void updateCollectEnabled();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    std::string recruitId_;
    std::optional<std::string> shareContent_;
    bool detailLoaded_ = false;
    bool collectRunning_ = false;
    std::shared_ptr<ui::Button> btnCollect_;
    std::shared_ptr<ui::Button> btnShare_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::TextView> descView_;
    ServiceCall calls_;
};
