#pragma once

#include "core/BaseViewController.h"
#include "model/CampusTalk.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class HttpRequest;
}

namespace ui {
class ImageView;
class Label;
}

class ServiceCall;
class TaggedRequests;

// The campus list's career-talk detail: one scrolling page of the talk's title, source, the
// facts it has and the company introduction, and the favourite in the right item. The detail is
// asked again on every appearance (a newer request cancels an older one); the page is built
// from the first good reply only. Main thread only; no reply reaches a screen that has left.
class CampusTalkViewController : public BaseViewController {
public:
    static constexpr double kTitleLimit = 270;

    static std::shared_ptr<CampusTalkViewController> create();
    CampusTalkViewController();
    ~CampusTalkViewController() override;

    int typeID() const { return typeID_; }
    void setTypeID(int type) { typeID_ = type; }
    const std::string& campusTalkID() const { return campusTalkID_; }
    void setCampusTalkID(std::string id) { campusTalkID_ = std::move(id); }
    const std::string& campusTalkTitle() const { return campusTalkTitle_; }
    void setCampusTalkTitle(std::string title) { campusTalkTitle_ = std::move(title); }

    // The facts the record fills in, in the fixed order: names and values side by side.
    struct Facts {
        std::vector<std::string> names;
        std::vector<std::string> values;
    };
    static Facts checkExistItem(const CampusTalk& talk);

    const std::shared_ptr<CampusTalk>& campusTalkDetail() const { return campusTalkDetail_; }
    const std::vector<std::string>& actuallyItemList() const { return actuallyItemList_; }
    const std::vector<std::string>& contentList() const { return contentList_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::ImageView>& badgeView() const { return badgeView_; }
    const std::shared_ptr<ui::Label>& introductionHeader() const { return introductionHeader_; }
    const std::shared_ptr<ui::Label>& contentTextView() const { return contentTextView_; }
    bool isFirstCome() const { return isFirstCome_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Sends the detail request.
    void BdhDtmIShZYWTJbd() override;
    void rightNavItemClicked() override;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

private:
    void initViewBody();
    void cancelRequest();

    int typeID_ = 0;
    std::string campusTalkID_;
    std::string campusTalkTitle_;
    std::shared_ptr<CampusTalk> campusTalkDetail_;
    std::vector<std::string> actuallyItemList_;
    std::vector<std::string> contentList_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> badgeView_;
    std::shared_ptr<ui::Label> introductionHeader_;
    std::shared_ptr<ui::Label> contentTextView_;
    bool isFirstCome_ = true;
    bool onStack_ = false;
    bool collectRunning_ = false;
    std::unique_ptr<TaggedRequests> requests_;
    std::unique_ptr<ServiceCall> calls_;
};
