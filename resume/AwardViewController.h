#pragma once

#include "core/UserDataManager.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "resume/AuthorityViewController.h"
#include "resume/ResumeEntryEditor.h"
#include "views/InputViewController.h"
#include "views/MyDatePicker.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActionSheet;
class ImagePickerController;
} // namespace ui

// Adds an award ("获奖") to the resume's in-school practice or changes one: its name, a picture
// of it, the date it was obtained and who may see it. The picture comes from the camera or the
// album and is kept as the working picture "reward_temp.png" (the defaults' entry draws the
// thumbnail, the file in tmp is uploaded); "保存" sends the fields and that file as a multipart
// form, refreshes the cached practice list and returns to the practice list. Opened in add mode
// by loadData() alone, in modify mode by setPracticeItem(), setIsPicModify(true) and
// setPracticeId() before loadData(). Main thread only.
class AwardViewController : public ResumeEntryEditor,
                            public inputDelegate,
                            public selectAuthorityDelegate,
                            public MyDatePickerDelegate,
                            public ui::ActionSheetDelegate,
                            public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kCacheKey = "QoUserExpData";
    static constexpr const char* kWorkingPictureName = UserDataManager::kAwardPictureName;
    enum Row { NameRow = 0, PictureRow = 1, DateRow = 2, VisibilityRow = 3 };

    // Titled "奖项", with the "保存" item, in add mode.
    static std::shared_ptr<AwardViewController> create();

    const fnd::Value& practiceItem() const { return practiceItem_; }
    void setPracticeItem(fnd::Value item) { practiceItem_ = std::move(item); }
    const std::optional<std::string>& practiceId() const { return practiceId_; }
    void setPracticeId(std::optional<std::string> practiceId) { practiceId_ = std::move(practiceId); }
    // Whether a picture exists for the save (picked now, or the stored one when changing).
    bool isPicModify() const { return isPicModify_; }
    void setIsPicModify(bool modify) { isPicModify_ = modify; }
    void setNavTitle(const std::string& title) { setTitle(title); }
    // The add-mode values (no name or picture, 2014-06-01, everyone), then, when practiceId is
    // set, the stored entry's with its cached picture "practice_<id>.png"; the working picture
    // becomes that picture (none in add mode).
    void loadData();

    // The fields "保存" sends, in their order, `file` naming the working file.
    fnd::Value saveEntry() const;
    // Refuses without a name or without a working picture; else saves on a worker.
    void saveEvent() override;

    // The working file: the sandbox's tmp folder joined with "reward_temp.png".
    static std::filesystem::path GetTempPath();
    // The thumbnail's picture; nothing while there is none.
    std::optional<gfx::Image> getImageWithName() const;
    // The picture as it is uploaded: one larger than `bounds` in either direction is scaled
    // down to fit inside them, keeping its aspect ratio; one that fits stays as it is.
    static gfx::Image fittedPicture(const gfx::Image& picture, gfx::Size bounds);

    void takePhoto();
    void LocalPhoto();
    // The date panel: slides in at the entry's date (rows ignore taps until it has left).
    void inView();
    void popView();
    void animationFinished();

    void setInputIndex(const std::string& text, long index) override;
    void setSelectAuthorityIndex(const std::string& title, int index) override;
    void datePickerCancel() override;
    void datePickerConfirm() override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                           const ui::PickedMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

    // Rows {"title", "value"}.
    const fnd::Value& awardList() const { return awardList_; }
    const std::string& actionType() const { return actionType_; }
    const std::string& startTime() const { return startTime_; }
    const std::string& viewScope() const { return viewScope_; }
    const std::optional<fnd::Bytes>& pic() const { return pic_; }
    bool isTouchTableView() const { return isTouchTableView_; }
    const std::shared_ptr<MyDatePicker>& mydatePicker() const { return mydatePicker_; }
    const std::shared_ptr<ui::ActionSheet>& myActionSheet() const { return myActionSheet_; }

    void initNavBar() override;
    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // Back to the practice list: two screens down when adding (past the kind menu), one when
    // changing.
    void savedAndShown() override;

private:
    std::shared_ptr<AwardViewController> self();
    void showValue(Row row, const std::string& value);
    void openPicker(int source);
    // Seconds since 1970 of the day `startTime` names; 2014-06-01 when it names none.
    std::int64_t panelSeconds() const;

    fnd::Value awardList_ = fnd::Value::array();
    std::shared_ptr<MyDatePicker> mydatePicker_;
    std::shared_ptr<ui::ActionSheet> myActionSheet_;
    bool isTouchTableView_ = true;
    std::optional<std::string> practiceId_;
    fnd::Value practiceItem_;
    std::string name_;
    std::string startTime_ = "2014-06-01";
    std::optional<fnd::Bytes> pic_;
    bool isPicModify_ = false;
    std::string viewScope_ = "1";
    std::string actionType_ = "add";
    std::string type_ = "5";
};
