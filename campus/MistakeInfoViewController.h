#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextViewDelegate.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ActionSheet;
class Button;
class ImageView;
class Label;
class TextField;
class TextView;
class View;
}

class ServiceCall;

// The error report of one career talk: which kinds of error, the correct information, an
// optional source and one optional picture, sent as one multipart upload. Main thread only;
// the upload runs on a worker under the overlay and its outcome reaches only a live screen.
class MistakeInfoViewController : public BaseViewController,
                                  public ui::TextViewDelegate,
                                  public ui::TextFieldDelegate,
                                  public ui::ActionSheetDelegate,
                                  public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kHint = "请填写正确信息，字数不少于5字";
    static constexpr const char* kImageName = "errorImage.jpg";
    static constexpr const char* kPath = "/campusTalk/errorinfo";

    static std::shared_ptr<MistakeInfoViewController> create();
    MistakeInfoViewController();
    ~MistakeInfoViewController() override;

    const std::string& campusId() const { return campusId_; }
    void setCampusId(std::string campusId) { campusId_ = std::move(campusId); }
    const std::string& campTalkName() const { return campTalkName_; }
    void setCampTalkName(std::string name) { campTalkName_ = std::move(name); }

    // "errorImage.jpg" in the temporary folder.
    static std::filesystem::path GetTempPath();
    // The chosen options as sent: each chosen one's 1-based number and a comma, in order.
    static std::string optionsText(const std::vector<bool>& chosen);
    // The first failing check's message, or nothing when the form may be sent. Lengths in
    // UTF-16 units; the text counts without surrounding white space.
    static std::optional<std::string> checkForm(const std::string& options, const std::string& content,
                                                const std::string& source);

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void errorBtnClick(ui::Button& button);
    void picBtnClick();
    void cancelImageBtnClick();
    void commitBtnClick();
    // Sends the form.
    void BdhDtmIShZYWTJbd() override;

    const std::vector<std::string>& errorList() const { return errorList_; }
    const std::vector<std::shared_ptr<ui::Button>>& errorBtnList() const { return errorBtnList_; }
    const std::shared_ptr<ui::Label>& questionLabel() const { return questionLabel_; }
    const std::shared_ptr<ui::TextView>& errorView() const { return errorView_; }
    const std::shared_ptr<ui::TextField>& sourceField() const { return sourceField_; }
    const std::shared_ptr<ui::Button>& picBtn() const { return picBtn_; }
    const std::shared_ptr<ui::Button>& cancelImageBtn() const { return cancelImageBtn_; }
    const std::shared_ptr<ui::Button>& commitBtn() const { return commitBtn_; }
    int isUploadFile() const { return isUploadFile_; }
    const std::string& options() const { return options_; }

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::PickedMedia& media) override;

private:
    std::shared_ptr<MistakeInfoViewController> self();
    void moveView(double dy);
    void presentPicker(int source);
    void sendOnePic(const gfx::Image& image);
    std::string radioImageName() const;

    std::string campusId_;
    std::string campTalkName_;
    std::vector<std::string> errorList_;
    std::vector<std::shared_ptr<ui::Button>> errorBtnList_;
    std::vector<std::shared_ptr<ui::ImageView>> radioViews_;
    std::string options_;
    std::shared_ptr<ui::Label> questionLabel_;
    std::shared_ptr<ui::TextView> errorView_;
    std::shared_ptr<ui::TextField> sourceField_;
    std::shared_ptr<ui::Button> picBtn_;
    std::shared_ptr<ui::Button> cancelImageBtn_;
    std::shared_ptr<ui::Button> commitBtn_;
    std::shared_ptr<ui::ActionSheet> myActionSheet_;
    std::optional<fnd::Bytes> imgData_;
    int isUploadFile_ = 0;
    int skinIndex_ = 0;
    bool sending_ = false;
    std::unique_ptr<ServiceCall> calls_;
};
