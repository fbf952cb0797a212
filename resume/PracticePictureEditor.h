#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "resume/AuthorityViewController.h"
#include "resume/ResumeEntryEditor.h"
#include "views/InputViewController.h"
#include "views/MyDatePicker.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActionSheet;
class ImagePickerController;
} // namespace ui

// The practice entries that carry a picture (certificate, award): a name, the picture, the date
// it was obtained and who may see it. The picture comes from the camera or the album and is
// kept as the kind's pending picture (the defaults' entry draws the thumbnail, the file in tmp
// is uploaded); "保存" sends the fields and that file as a multipart form, refreshes the cached
// practice list and returns to the practice list. The pending picture is removed on loading a
// new entry, after a successful save and when the editor is left by back; a failed save keeps
// it. Opened in add mode by loadData() alone, in modify mode by setPracticeItem(),
// setIsPicModify(true) and setPracticeId() before loadData(). Each kind is a subclass that
// names its texts in a Kind. Main thread only.
class PracticePictureEditor : public ResumeEntryEditor,
                              public inputDelegate,
                              public selectAuthorityDelegate,
                              public MyDatePickerDelegate,
                              public ui::ActionSheetDelegate,
                              public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kCacheKey = "QoUserExpData";
    enum Row { NameRow = 0, PictureRow = 1, DateRow = 2, VisibilityRow = 3 };

    // What sets one kind apart.
    struct Kind {
        const char* title;
        // The practice kind sent as `type`.
        const char* type;
        const char* nameTitle;
        // The alert text of a save without a name.
        const char* nameMissing;
        // The pending picture's defaults key and file name in tmp.
        const char* pendingName;
        // How a date chosen in the panel is kept and sent.
        const char* dateFormat;
        // Whether a stored date is turned into `dateFormat` on loading (else kept as stored).
        bool rewritesStoredDate;
        // Whether the date row shows a chosen date as kept (else as the date reader gives it).
        bool showsChosenDateAsKept;
        double panelSeconds;
    };

    const Kind& kind() const { return kind_; }

    const fnd::Value& practiceItem() const { return practiceItem_; }
    void setPracticeItem(fnd::Value item) { practiceItem_ = std::move(item); }
    const std::optional<std::string>& practiceId() const { return practiceId_; }
    void setPracticeId(std::optional<std::string> practiceId) { practiceId_ = std::move(practiceId); }
    // Whether a picture exists for the save (picked now, or the stored one when changing).
    bool isPicModify() const { return isPicModify_; }
    void setIsPicModify(bool modify) { isPicModify_ = modify; }
    void setNavTitle(const std::string& title) { setTitle(title); }
    // The add-mode values (no name or picture, 2014-06-01, everyone), then, when practiceId is
    // set, the stored entry's with its cached picture "practice_<id>.png"; the pending picture
    // becomes that picture (none in add mode, and none when the entry has none cached).
    void loadData();

    // The fields "保存" sends, in their order, `file` naming the pending file.
    fnd::Value saveEntry() const;
    // Signed out it opens the sign-in screen; refuses without a name or without a pending
    // picture; else saves on a worker.
    void saveEvent() override;

    // The pending file: the sandbox's tmp folder joined with the kind's pending name.
    std::filesystem::path pendingPath() const;
    // The thumbnail's picture; nothing while there is none.
    std::optional<gfx::Image> getImageWithName() const;
    // The picture as it is uploaded: one larger than `bounds` in either direction is scaled
    // down to fit inside them, keeping its aspect ratio; one that fits stays as it is.
    static gfx::Image fittedPicture(const gfx::Image& picture, gfx::Size bounds);
    // Keeps a picked picture as the pending picture `name`: fitted to `bounds`, encoded as PNG
    // (JPEG when PNG fails), stored in the defaults and written atomically to its file in tmp.
    // The bytes kept; nothing (and nothing kept) when the picture cannot be encoded.
    static std::optional<fnd::Bytes> keepPendingPicture(const std::string& name, const gfx::Image& picture,
                                                        gfx::Size bounds);
    // Removes the pending picture `name`: its defaults entry and its file in tmp.
    static void removePending(const std::string& name);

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
    const fnd::Value& infoList() const { return infoList_; }
    const std::string& actionType() const { return actionType_; }
    const std::string& startTime() const { return startTime_; }
    const std::string& viewScope() const { return viewScope_; }
    const std::optional<fnd::Bytes>& pic() const { return pic_; }
    bool isTouchTableView() const { return isTouchTableView_; }
    const std::shared_ptr<MyDatePicker>& mydatePicker() const { return mydatePicker_; }
    const std::shared_ptr<ui::ActionSheet>& myActionSheet() const { return myActionSheet_; }

    void initNavBar() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    explicit PracticePictureEditor(Kind kind);

    // Back to the practice list: two screens down when adding (past the kind menu), one when
    // changing.
    void savedAndShown() override;

private:
    std::shared_ptr<PracticePictureEditor> self();
    void showValue(Row row, const std::string& value);
    void openPicker(int source);
    // The date row's text for startTime.
    std::string shownDate() const;
    // Seconds since 1970 of the day `startTime` names; 2014-06-01 when it names none.
    std::int64_t panelSeconds() const;

    Kind kind_;
    fnd::Value infoList_ = fnd::Value::array();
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
};
