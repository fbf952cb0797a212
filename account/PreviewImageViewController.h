#pragma once

#include "account/SkinSetting.h"
#include "core/BaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class GestureRecognizer;
class ScrollView;
class View;
} // namespace ui

// Packaged pictures full screen, one to a page, each page zooming from 1 to 2: one tap hides or
// shows the bars, two taps zoom in or out, and "设为背景封面" makes the picture in view the
// cover. Main thread only.
class PreviewImageViewController : public BaseViewController {
public:
    static constexpr double kPageGap = 20;
    static constexpr double kPictureHeight = 356;
    static constexpr double kBottomBarHeight = 40;

    // Picture names and the 0-based index of the one shown first.
    static std::shared_ptr<PreviewImageViewController> initImageListWithDisplayIndex(std::vector<std::string> imageList,
                                                                                     int displayIndex);

    void viewDidLoad() override;
    // Brings back the bars a tap hid.
    void viewWillDisappear(bool animated) override;

    // The 1-based number of the picture in view for a paging offset and a page width.
    static int pageNumberForOffset(double offset, double pageWidth);

    const std::vector<std::string>& imageList() const { return imageList_; }
    int displayIndex() const { return displayIndex_; }
    int currentIndex() const { return currentIndex_; }
    bool hiddenFlag() const { return hiddenFlag_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<ui::ScrollView>>& pages() const { return pages_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::Button>& setButton() const { return setButton_; }

    void initBottomView();
    // A tap recogniser of a picture: one tap toggles the bars, two toggle the zoom.
    void singleTapAction(ui::GestureRecognizer& recognizer);
    void setBackgroundImage();
    void setUserBackground();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<PreviewImageViewController> self()
    {
        return std::static_pointer_cast<PreviewImageViewController>(shared_from_this());
    }
    void showTitle();

    std::vector<std::string> imageList_;
    int displayIndex_ = 0;
    int currentIndex_ = 1;
    double offset_ = 0;
    bool hiddenFlag_ = false;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::ScrollView>> pages_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::Button> setButton_;
    SkinSetting coverSetting_;
};
