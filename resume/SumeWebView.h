#pragma once

#include "platform/ui/ImagePickerControllerDelegate.h"
#include "web/ShareWebViewController.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace media {
class AssetExportSession;
}
namespace net {
class HttpRequest;
}
namespace ui {
class ProgressHUD;
}

// The web resume pages. The opener learns through popBack (called with true) that the page
// closed itself. Pages of the web host drive the client through "objc://" commands (the page
// script `jobclient` makes them), among them attaching a video to the resume: the person picks
// a movie, the client exports it and uploads it, then calls the page's function back with the
// outcome. Signed out, the page shows once; a later return to it closes it.
class SumeWebView : public ShareWebViewController, public ui::ImagePickerControllerDelegate {
public:
    static constexpr const char* kVideoTooLarge = "视频过大";
    static constexpr const char* kUploading = "正在上传";
    static constexpr const char* kUploaded = "上传成功";
    static constexpr const char* kUploadFailed = "上传失败";
    static constexpr const char* kUploadMethod = "/job/uploadvideo";
    static constexpr double kUploadTimeOutSeconds = 5000;

    static std::shared_ptr<SumeWebView> create();
    ~SumeWebView() override;

    const std::function<void(bool)>& popBack() const { return popBack_; }
    void setPopBack(std::function<void(bool)> popBack) { popBack_ = std::move(popBack); }

    // The statement that defines `jobclient` in a page.
    static const std::string& pageScript();
    // The exported movie: "vedio.mp4" in Documents.
    static std::filesystem::path exportedMovie();
    // A picked movie above 500 megabytes (counted as the platform counts them) is refused.
    static bool isTooLargeToUpload(std::uintmax_t bytes);
    // The page function to call back must be a plain name or a dotted path of names.
    static bool isScriptFunctionPath(std::string_view name);
    // The statement calling the page back: method("1"|"0", "成功"|"失败", path).
    static std::string callbackScript(const std::string& method, bool succeeded, const std::string& path);

    // Pops the page, then calls popBack with true when one is set.
    void back() override;

    // The upload command's values, as the last command gave them.
    const std::string& resumID() const { return resumID_; }
    const std::string& upLoadMethod() const { return upLoadMethod_; }
    const std::string& vedioID() const { return vedioID_; }
    // The upload overlay, on the web view; nothing before the first upload.
    const std::shared_ptr<ui::ProgressHUD>& hudProgress() const { return hudProgress_; }
    // From the upload command until the outcome.
    bool isUploading() const { return flow_ != nullptr; }

    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::PickedMedia& media) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

private:
    // One upload, from the command to its outcome; callbacks of a flow that has ended do nothing.
    struct UploadFlow {
        std::shared_ptr<media::AssetExportSession> exporter;
        std::shared_ptr<net::HttpRequest> request;
    };

    void runSumeCommand(const std::string& address);
    void uploadCommand(const std::string& address);
    void gotoUpVedio();
    void exportMovie(const std::filesystem::path& movie);
    void gotoSendVedio();
    void endUpload(bool succeeded);
    // Stops what runs of the flow and removes the exported movie.
    void cancelUpload();
    void shoeHud(const std::string& text);
    void showTextAfterDelay(const std::string& text, double seconds);

    std::function<void(bool)> popBack_;
    std::shared_ptr<ui::ProgressHUD> hudProgress_;
    bool isFirst_ = false;
    // The picker's closing brings the page back on screen; that is no return to it.
    bool returningFromPicker_ = false;
    std::string resumID_;
    std::string upLoadMethod_;
    std::string vedioID_;
    std::shared_ptr<UploadFlow> flow_;
};
