#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Device.h"
#include "platform/ui/WebViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class WebView;
}

// The video section page, presented full screen under a coloured status strip. Its pages may
// close it and open the share sheet with a text of theirs, through the two commands of its own
// `jobclient` statement. It is the one screen that turns with the phone: on its side, strip and
// page span the long side of the screen.
class VideoViewController : public BaseViewController, public ui::WebViewDelegate {
public:
    static constexpr const char* kVideoPath = "/touch/zt/video/index";

    static std::shared_ptr<VideoViewController> create();
    ~VideoViewController() override;

    // The statement defining `jobclient` in the video pages.
    static std::string_view pageScript();
    // The channels of the share sheet, in the order offered.
    static const std::vector<std::string>& shareChannels();

    const std::shared_ptr<ui::View>& navView() const { return navView_; }
    const std::shared_ptr<ui::WebView>& web() const { return web_; }
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }

    // Presents the ready share sheet with the text.
    void shareFriends(const std::string& text);

    // The strip's and the page's frames for the phone held that way.
    void layoutForOrientation(fnd::Device::Orientation orientation);

    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return ui::InterfaceOrientationMask::AllButUpsideDown;
    }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

private:
    std::shared_ptr<ui::View> navView_;
    std::shared_ptr<ui::WebView> web_;
    std::string url_;
};
