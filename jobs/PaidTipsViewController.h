#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
}

// The notice in front of a high-salary posting: viewing is free for now. "免费查看" loads the
// posting on a worker under the spinner; while its "expireTime" lies ahead the older detail
// opens ("高薪职位"), otherwise the high-pay list opens and goes on to the posting by its id.
// Main thread only.
class PaidTipsViewController : public BaseViewController {
public:
    static std::shared_ptr<PaidTipsViewController> create();
    PaidTipsViewController();
    ~PaidTipsViewController() override;

    const std::string& jobId() const { return jobId_; }
    void setJobId(std::string jobId) { jobId_ = std::move(jobId); }

    const std::shared_ptr<ui::ActivityIndicatorView>& searchActivityIndicator() const { return searchActivityIndicator_; }
    const std::shared_ptr<ui::Button>& retryBtn() const { return retryBtn_; }

    // Whether the posting's "expireTime" lies after now: a text under 11 characters reads as
    // "yyyy-MM-dd", a longer one as "yyyy-MM-dd HH:mm:ss" (device time zone). No posting, no
    // time or an unreadable one count as expired.
    static bool expiresLater(const std::optional<fnd::Value>& detail);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // "免费查看".
    void retryEvent();
    void pushJobDetail();
    // The expired case: the high-pay list, handed the posting to open.
    void alertExp();

private:
    void push(std::shared_ptr<ui::ViewController> screen);

    std::string jobId_;
    std::shared_ptr<ui::ActivityIndicatorView> searchActivityIndicator_;
    std::shared_ptr<ui::Button> retryBtn_;
    ServiceCall calls_;
};
