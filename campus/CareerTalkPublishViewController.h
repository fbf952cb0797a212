#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "search/selectCityDelegate.h"
#include "views/CommonInputViewController.h"
#include "views/SchoolSelectViewController.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActionSheet;
class DatePicker;
class ImageView;
class ProgressHUD;
class View;
}

// The form on which a signed-in user announces a career talk: company, city, place, school,
// date, time, source link and a screenshot, all required, sent as one multipart upload with
// the screenshot as JPEG. A message overlay tells the outcome for a second; the form closes
// after a success and keeps its values after a failure. Main thread only; the upload's answer
// reaches only a live form, and the screenshot file goes when the upload ends or the form is
// left.
class CareerTalkPublishViewController : public BaseViewController,
                                        public CommonInputDelegate,
                                        public selectCityDelegate,
                                        public selectSchoolDelegate,
                                        public ui::ActionSheetDelegate,
                                        public ui::ImagePickerControllerDelegate {
public:
    enum Value { kEntName, kCity, kAddress, kSchool, kDate, kTime, kSourceLink, kScreenshot, kValueCount };

    static constexpr const char* kPath = "/campusTalk/pub";
    static constexpr const char* kImageName = "careerTalkInfoImage.jpg";
    static constexpr const char* kEmptyText = "所有内容不能为空";
    static constexpr const char* kSuccessText = "提交成功";
    static constexpr const char* kFailureText = "提交失败，请重试";
    static constexpr double kPanelHeight = 260;
    static constexpr double kUploadTimeOutSeconds = 30;

    static std::shared_ptr<CareerTalkPublishViewController> create();
    CareerTalkPublishViewController();
    ~CareerTalkPublishViewController() override;

    // The screenshot file in the temporary folder.
    static std::filesystem::path GetTempPath();
    // The texts of a chosen moment as the form keeps them: "2015-3-8 星期日" and "14:30"
    // (Chinese names, Gregorian calendar, 24-hour clock, the device's time zone).
    static std::string dateText(fnd::Date date);
    static std::string timeText(fnd::Date date);
    // True when no value is empty or white space only (any Unicode white space).
    static bool allFilled(const std::vector<std::string>& values);

    const std::vector<std::string>& titleList() const { return titleList_; }
    const std::vector<std::string>& infoList() const { return infoList_; }
    const std::string& cityCode() const { return cityCode_; }
    const std::string& universityId() const { return universityId_; }
    const std::string& selectUniversity() const { return selectUniversity_; }
    bool isDateMode() const { return isDateMode_; }
    bool isPop() const { return isPop_; }
    bool isSending() const { return sending_; }
    bool panelUp() const { return panelUp_; }
    const std::shared_ptr<ui::DatePicker>& datePicker() const { return datePicker_; }
    const std::shared_ptr<ui::View>& pickerContainer() const { return pickerContainer_; }
    const std::shared_ptr<ui::View>& maskView() const { return maskView_; }
    const std::shared_ptr<ui::ProgressHUD>& progressHUD() const { return progressHUD_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // "提交".
    void rightNavItemClicked() override;
    void publishCampusTalk();
    void showProgressHUD(const std::string& text);

    void showPickerContainer(bool dateMode);
    void hidePickerContainer();
    void pickerDidCancel();
    void pickerDidDone();

    void getInputTextWithIndex(const std::string& text, long index) override;
    void setSelectCityWithNar(const fnd::Value& city) override;
    void setselectSchool(const fnd::Value& record) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::PickedMedia& media) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<CareerTalkPublishViewController> self();
    static int valueIndex(const ui::IndexPath& indexPath);
    void openInput(int index, long length, long inputType);
    void buildPickerContainer();
    void setSwipeBack(bool enabled);
    void removeScreenshot();

    std::vector<std::string> titleList_;
    std::vector<std::string> infoList_;
    std::string cityCode_;
    std::string universityId_;
    std::string selectUniversity_;
    bool isDateMode_ = true;
    bool isPop_ = false;
    bool sending_ = false;
    bool panelUp_ = false;
    std::optional<fnd::Bytes> screenshot_;
    std::optional<gfx::Image> screenshotImage_;
    std::shared_ptr<ui::DatePicker> datePicker_;
    std::shared_ptr<ui::View> pickerContainer_;
    std::shared_ptr<ui::View> maskView_;
    std::shared_ptr<ui::ProgressHUD> progressHUD_;
    std::shared_ptr<ui::ActionSheet> sheet_;
};
