#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The resume's error page over a white view: type 1 says the network failed and offers "重试",
// which goes back to the screen below (that screen checks again as it comes back); any other
// type says the server cannot be found. Its back item "首页" goes to the root of the stack.
// Main thread only.
class ResumeTipsViewController : public BaseViewController {
public:
    static constexpr int kNetworkErrorType = 1;

    static std::shared_ptr<ResumeTipsViewController> create();

    // The title, then the page of the type.
    void setViewWithTitle(const std::string& title, int errorType);
    // The title and the back item "首页".
    void initNavBarWithTitle(const std::string& title);
    // To the root of the navigation stack.
    void PopViewController() override;
    // "重试": to the screen directly below this one.
    void retryEvent();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int errorType() const { return errorType_; }
    // Nothing until setViewWithTitle(); the retry button only for type 1.
    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::Button>& retryBtn() const { return retryBtn_; }

private:
    std::shared_ptr<ui::Label> addTipText(const std::string& text, double x, double y, double width);

    int errorType_ = 0;
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Button> retryBtn_;
};
