#pragma once

#include "account/SkinSetting.h"
#include "core/BaseViewController.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class CollectionView;
}

// The cover-picture chooser of the personal centre: the twelve packaged covers, the stored one
// ticked. A choice is sent to the service; once accepted it is stored as the record's
// "background" and the chooser closes. A long press on a picture opens it in the preview.
// Main thread only.
class BackgroundImageViewController : public BaseViewController,
                                      public ui::CollectionViewDataSource,
                                      public ui::CollectionViewDelegate {
public:
    static constexpr const char* kChangingText = "正在更换...";
    static constexpr int kCoverCount = 12;

    static std::shared_ptr<BackgroundImageViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below hides.
    void viewWillAppear(bool animated) override;

    const std::vector<std::string>& imageList() const { return imageList_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    // The stored cover read as an integer (0 when missing, empty or not a number).
    static long long storedCover();
    // "10.jpg" -> "10": the name up to its first ".".
    static std::string coverNumber(const std::string& name);
    // Stores `number` as the signed-in record's "background".
    static void storeCover(const std::string& number);

    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                 const ui::IndexPath& indexPath) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                   const ui::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collectionView,
                                                const ui::IndexPath& indexPath) override;

    // Opens the preview at picture `index`.
    void previewImage(int index);

private:
    std::shared_ptr<BackgroundImageViewController> self()
    {
        return std::static_pointer_cast<BackgroundImageViewController>(shared_from_this());
    }

    std::vector<std::string> imageList_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    SkinSetting coverSetting_;
};
