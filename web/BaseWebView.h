#pragma once

#include "core/BaseViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class WebView;
}

// A plain web screen under the bar, with its own back item. Set baseWebUrl (and popBack)
// before the view loads; popBack hears true after the screen has been popped.
class BaseWebView : public BaseViewController {
public:
    static std::shared_ptr<BaseWebView> create();
    ~BaseWebView() override;

    const std::string& baseWebUrl() const { return baseWebUrl_; }
    void setBaseWebUrl(std::string url) { baseWebUrl_ = std::move(url); }
    const std::shared_ptr<ui::WebView>& mainWebView() const { return mainWebView_; }
    const std::function<void(bool)>& popBack() const { return popBack_; }
    void setPopBack(std::function<void(bool)> popBack) { popBack_ = std::move(popBack); }
    // The back item's button; nothing until the view loads.
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }

    void viewDidLoad() override;
    // Pops the screen, then tells popBack.
    void goBack();

private:
    std::string baseWebUrl_;
    std::shared_ptr<ui::WebView> mainWebView_;
    std::function<void(bool)> popBack_;
    std::shared_ptr<ui::Button> backButton_;
};
