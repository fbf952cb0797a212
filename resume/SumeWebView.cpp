#include "resume/SumeWebView.h"

#include "core/UserDataManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/media/AssetExportSession.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebView.h"
#include "service/CommonReques.h"
#include "web/PageCommand.h"

#include <regex>
#include <system_error>
#include <utility>

namespace {

constexpr double kSumeMessageSeconds = 2;

// Gives an empty string when the header or the code is absent, so a malformed reply is never equal
// to the success code.
std::string sumeReplyCode(const fnd::Value& reply)
{
    const fnd::Value* header = fnd::member(reply, "mobileRespHeader");
    const fnd::Value* code = header ? fnd::member(*header, "respCode") : nullptr;
    return code ? fnd::stringValue(*code) : std::string();
}

} // namespace

std::shared_ptr<SumeWebView> SumeWebView::create()
{
    return std::make_shared<SumeWebView>();
}

SumeWebView::~SumeWebView()
{
    // With no upload running this does nothing; otherwise the export or request is stopped and the
    // exported file removed.
    cancelUpload();
}

const std::string& SumeWebView::pageScript()
{
    // Each function only changes the document's location, which brings the call to
    // webViewShouldStartLoadWithRequestNavigationType(). Command and parameter names must match
    // those read in runSumeCommand(), and uploadCommand() also depends on the order resumeId,
    // refreshVedioMethod, vedioId.
    static const std::string script = "var jobclient = {"
        "login: function (url) {document.location = \"objc://loginmethod?url=\"+url;}, "
        "checkInviteRecord: function () {document.location = \"objc://checkinvite\";}, "
        "shareFriends: function (title,strShare) {document.location = \"objc://invitefriends?title=\"+title+\"&strShare=\"+strShare;}, "
        "finish: function () {document.location = \"objc://back\";}, "
        "toColumn: function () {document.location = \"objc://toColumn\";}, "
        "bindPhone: function(url){document.location = \"objc://bindPhone?url=\"+url;}, "
        "hotjoblist: function(id){document.location = \"objc://hotjoblist?id=\"+id;}, "
        "jobdetails: function(id){document.location = \"objc://jobdetails?id=\"+id;}, "
        "jobexam: function (title,type) {document.location = \"objc://jobexam?title=\"+title+\"&type=\"+type;}, "
        "examresult: function(){document.location = \"objc://examresult\";}, "
        "jobsearch: function(){document.location = \"objc://jobsearch\";}, "
        "isnewversion: function(){document.location = \"objc://isnewversion\";}, "
        "whoseeme: function(){document.location = \"objc://whoseeme\";}, "
        "deliverlist: function(){document.location = \"objc://deliverlist\";}, "
        "mycustomized: function(){document.location = \"objc://mycustomized\";}, "
        "upgrade: function(){document.location = \"objc://upgrade\";}, "
        "searchkeywords: function(){document.location = \"objc://searchkeywords?keywords=\"+keywords;}, "
        "similarjob: function(){document.location = \"objc://similarjob?jobid=\"+jobid;}, "
        "examresultforindex: function(){document.location = \"objc://resultindex?index=\"+index;}, "
        "uploadVedio: function (resumeId,refreshVedioMethod,vedioId) {document.location = "
        "\"objc://uploadVedioMethod?resumeId=\"+resumeId+\"&refreshVedioMethod=\"+refreshVedioMethod+\"&vedioId=\"+vedioId;}};";
    return script;
}

std::filesystem::path SumeWebView::exportedMovie()
{
    // The name is fixed, so every upload uses the same file; it is removed before an export and
    // again when the upload ends or is cancelled.
    return fnd::Sandbox::documents() / "vedio.mp4";
}

bool SumeWebView::isTooLargeToUpload(std::uintmax_t bytes)
{
    // Counted in single precision, as the platform's picker reports it: 500 MB exactly passes.
    const float megabytes = static_cast<float>(bytes) / 1024.0f / 1024.0f;
    // 524288000 bytes give 500.0 and pass. Floats of this size lie 32 bytes apart, so 524288001
    // rounds to the same value and passes too, while 501 MB is refused.
    return megabytes > 500.0f;
}

bool SumeWebView::isScriptFunctionPath(std::string_view name)
{
    // "refresh" and "page.refresh" match; an empty name, "a..b" and "f()" do not. callbackScript()
    // puts the name into the script unquoted, so this check has to come before it.
    static const std::regex path(R"(^[A-Za-z_$][A-Za-z0-9_$]*(\.[A-Za-z_$][A-Za-z0-9_$]*)*$)");
    return std::regex_match(name.begin(), name.end(), path);
}

// For the method "page.done" and a success the result is page.done("1","成功","<path>"), with the
// path quoted and escaped as JSON.
std::string SumeWebView::callbackScript(const std::string& method, bool succeeded, const std::string& path)
{
    // Arguments as string literals: a path never becomes script.
    return method + "(" + fnd::jsonText(fnd::Value(succeeded ? "1" : "0")) + ","
        + fnd::jsonText(fnd::Value(succeeded ? "成功" : "失败")) + "," + fnd::jsonText(fnd::Value(path)) + ")";
}

void SumeWebView::back()
{
    // Held across the pop, which may release the page.
    auto keepAlive = sharedBase();
    ShareWebViewController::back();
    if (popBack_)
        popBack_(true);
}

void SumeWebView::viewDidAppear(bool animated)
{
    // The page's own rule of appearance replaces the in-app page's.
    BaseViewController::viewDidAppear(animated);
    putOnWindow();
    // Read and cleared on every appearance, signed in or not, so the flag excuses one return only.
    const bool fromPicker = std::exchange(returningFromPicker_, false);
    if (!UserDataManager::sharedUserDataManager()->isLogin()) {
        // isFirst_ turns true once the page has been shown signed out. The first such appearance
        // loads the address; the next one pops the page, unless the picker has just closed.
        if (!isFirst_) {
            isFirst_ = true;
            loadAddress(url());
        } else if (!fromPicker) {
            // Back from the sign-in without signing in: the page is left too.
            if (auto navigation = navigationController())
                navigation->popViewController(true);
        }
    } else if (isLogined() == 0) {
        BdhDtmIShZYWTJbd();
    }
}

void SumeWebView::viewDidDisappear(bool animated)
{
    ShareWebViewController::viewDidDisappear(animated);
    // Being covered by another screen, such as the picker, also makes the page disappear. Only its
    // removal from the stack ends the upload.
    if (isMovingFromParentViewController())
        cancelUpload();
}

bool SumeWebView::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                                  ui::WebViewNavigationType type)
{
    // An ordinary address is left to the base class to allow or refuse. A command always returns
    // false, even when mayCommand() turns it down and nothing is run.
    if (!PageCommand::isCommand(request.url)) {
        const bool loads = ShareWebViewController::webViewShouldStartLoadWithRequestNavigationType(webView, request, type);
        // The page's own statement replaces the one the in-app page leaves.
        evaluateIntoWebHostPage(pageScript());
        return loads;
    }
    evaluateIntoWebHostPage(pageScript());
    // Only our own pages may drive the client; a command is never loaded as a page.
    if (PageCommand::mayCommand(webView, request))
        runSumeCommand(request.url);
    return false;
}

void SumeWebView::webViewDidFinishLoad(ui::WebView& webView)
{
    ShareWebViewController::webViewDidFinishLoad(webView);
    // A newly loaded document has its own global scope, so a `jobclient` defined in the one before
    // it is gone and must be defined again.
    evaluateIntoWebHostPage(pageScript());
}

void SumeWebView::runSumeCommand(const std::string& address)
{
    // An address without a name becomes "", which matches no branch and does nothing.
    const std::string command = PageCommand::name(address).value_or("");
    if (command == "loginmethod") {
        loginmethod();
    } else if (command == "invitefriends") {
        if (auto text = PageCommand::decoded(PageCommand::pieceAfter(address, "strShare=")))
            invitefriends(*text);
    } else if (command == "checkinvite") {
        checkinvite();
    } else if (command == "back") {
        back();
    } else if (command == "toColumn") {
        toColumn();
    } else if (command == "bindPhone") {
        bindPhoneCommand(address);
    } else if (command == "hotjoblist") {
        if (auto id = PageCommand::pieceAfter(address, "id="))
            hotJobList(*id);
    } else if (command == "jobdetails") {
        if (auto id = PageCommand::pieceAfter(address, "id="))
            enterJobDetail(*id);
    } else if (command == "jobexam") {
        auto title = PageCommand::pieceAfter(address, "title=");
        auto type = PageCommand::pieceAfter(address, "type=");
        // The cut at '&' comes before decoding so that an encoded one survives: "A%26B&type=2" is
        // cut to "A%26B" and decoded to "A&B". Without any '&' the whole text is kept.
        if (title)
            title = fnd::percentDecode(title->substr(0, title->find('&')));
        if (title && type)
            jobExam(*title, *type);
    } else if (command == "examresult") {
        examresult();
    } else if (command == "jobsearch") {
        jobsearch();
    } else if (command == "whoseeme") {
        whoseeme();
    } else if (command == "deliverlist") {
        deliverlist();
    } else if (command == "mycustomized") {
        mycustomized();
    } else if (command == "upgrade") {
        upgradeMethod();
    } else if (command == "searchkeywords") {
        if (auto keyword = PageCommand::decoded(PageCommand::textAfterLast(address, "keywords=")))
            jobsearchWithKeyWord(*keyword);
    } else if (command == "similarjob") {
        if (auto name = PageCommand::decoded(PageCommand::textAfterLast(address, "jobid=")))
            similarJob(*name);
    } else if (command == "resultindex") {
        if (auto index = PageCommand::decoded(PageCommand::textAfterLast(address, "index=")))
            examresultForIndex(fnd::intValue(fnd::Value(*index)));
    } else if (command == "uploadVedioMethod") {
        uploadCommand(address);
    }
    // "isnewversion" and every other command: nothing.
}

// The video upload.

void SumeWebView::uploadCommand(const std::string& address)
{
    // One upload at a time: a second command is dropped, so the three stored values stay those of
    // the running upload until its outcome is reported.
    if (flow_)
        return;
    // "resumeId=12&refreshVedioMethod=page.done&vedioId=7" gives "12", "page.done" and "7". All
    // three are checked before a member is written, so a bad command leaves the earlier values
    // whole.
    auto resumeId = PageCommand::textBetween(address, "resumeId=", "&refreshVedioMethod");
    auto method = PageCommand::textBetween(address, "refreshVedioMethod=", "&vedioId");
    auto videoId = PageCommand::textAfterLast(address, "vedioId=");
    if (!resumeId || !method || !videoId || !isScriptFunctionPath(*method))
        return;
    resumID_ = std::move(*resumeId);
    upLoadMethod_ = std::move(*method);
    vedioID_ = std::move(*videoId);
    gotoUpVedio();
}

void SumeWebView::gotoUpVedio()
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary)) {
        ui::AlertView::create("Sorry", "不支持视频库", {}, std::string("OK"), {})->show();
        return;
    }
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Made only after both checks above have passed. A flow left set by an early return would make
    // uploadCommand() ignore every later command.
    flow_ = std::make_shared<UploadFlow>();
    auto picker = ui::ImagePickerController::create();
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    picker->setMediaTypes({ui::ImagePickerController::mediaTypeMovie});
    picker->setAllowsEditing(false);
    picker->setPickerDelegate(std::static_pointer_cast<SumeWebView>(sharedBase()));
    // Set before the picker goes up, because viewDidAppear() reads it when the picker closes.
    returningFromPicker_ = true;
    navigation->presentViewController(picker, true);
}

void SumeWebView::imagePickerControllerDidCancel(ui::ImagePickerController& picker)
{
    // Cancelling is not a failure: no message is shown and the page's function is not called.
    flow_.reset();
    picker.dismissViewController(true);
}

void SumeWebView::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                     const ui::PickedMedia& media)
{
    picker.dismissViewController(true);
    // The flow may have been cancelled while the picker was open; then the chosen movie is
    // ignored.
    if (!flow_ || media.mediaType != ui::ImagePickerController::mediaTypeMovie || !media.mediaURL) {
        flow_.reset();
        return;
    }
    // Measured on disk: the movie is never read whole.
    std::error_code error;
    const auto bytes = std::filesystem::file_size(*media.mediaURL, error);
    // An unreadable file ends as a failed upload, so the page is told. The refusal for size below
    // shows only a message and does not call the page.
    if (error) {
        shoeHud(kUploading);
        endUpload(false);
        return;
    }
    if (isTooLargeToUpload(bytes)) {
        flow_.reset();
        showTextAfterDelay(kVideoTooLarge, kSumeMessageSeconds);
        return;
    }
    // Clears what an earlier export may have left under the same name. A file that does not exist
    // is no error here, and a failed removal does not stop the upload.
    std::filesystem::remove(exportedMovie(), error);
    shoeHud(kUploading);
    exportMovie(*media.mediaURL);
}

void SumeWebView::exportMovie(const std::filesystem::path& movie)
{
    auto exporter = media::AssetExportSession::create(movie, media::AssetExportSession::presetMediumQuality);
    exporter->setOutputURL(exportedMovie());
    exporter->setOutputFileType(media::AssetExportSession::fileTypeMPEG4);
    // The flow owns the exporter, which keeps it alive after this method returns and lets
    // cancelUpload() reach it.
    flow_->exporter = exporter;
    std::weak_ptr<SumeWebView> weakSelf = std::static_pointer_cast<SumeWebView>(sharedBase());
    std::weak_ptr<UploadFlow> weakFlow = flow_;
    // The exporter holds the callback, so capturing it strongly would make it own itself.
    std::weak_ptr<media::AssetExportSession> weakExporter = exporter;
    exporter->exportAsynchronously([weakSelf, weakFlow, weakExporter] {
        auto exporter = weakExporter.lock();
        const bool completed = exporter && exporter->status() == media::AssetExportSession::Status::Completed;
        // The status is read in the callback, but flow_ is examined and changed on the main queue.
        fnd::DispatchQueue::main().async([weakSelf, weakFlow, completed] {
            auto self = weakSelf.lock();
            auto flow = weakFlow.lock();
            // If an upload was cancelled and another begun, flow_ points to a different object and
            // the late result of the first is dropped.
            if (!self || !flow || self->flow_ != flow)
                return;
            if (completed)
                self->gotoSendVedio();
            else
                self->endUpload(false);
        });
    });
}

void SumeWebView::gotoSendVedio()
{
    const fnd::Value parameter{{"resumeid", resumID_}, {"resumevideoid", vedioID_}, {"extension", "mp4"}};
    const std::string envelope = fnd::jsonText(CommonReques::requestParaAndMethodAnd(parameter, kUploadMethod));
    auto client = CommonReques::newOperationManager();
    // The form sets its own multipart type.
    client->setRequestSerializer(net::RequestSerializer::plain());
    // Must follow setRequestSerializer(): the timeout belongs to the serializer, and one set
    // earlier would be lost with the serializer replaced above.
    client->requestSerializer().setTimeoutInterval(kUploadTimeOutSeconds);
    std::weak_ptr<SumeWebView> weakSelf = std::static_pointer_cast<SumeWebView>(sharedBase());
    std::weak_ptr<UploadFlow> weakFlow = flow_;
    // Both the reply and the error handler end here, under the same test as the export: the page
    // still exists and its flow is still the current one.
    const auto ended = [weakSelf, weakFlow](bool succeeded) {
        auto self = weakSelf.lock();
        auto flow = weakFlow.lock();
        if (self && flow && self->flow_ == flow)
            self->endUpload(succeeded);
    };
    // A delivered reply is not yet a success: respCode must be "2000". Another code, a reply
    // without one and a network error all end as a failure.
    flow_->request = client->post(
        "", fnd::Value{{"json", envelope}},
        [envelope](net::FormData& form) {
            form.addField("json", envelope);
            form.addFile("file", exportedMovie(), "video.mp4", "video/mp4");
        },
        [ended](const fnd::Value& reply) { ended(sumeReplyCode(reply) == "2000"); },
        [ended](const net::Error&) { ended(false); });
}

void SumeWebView::endUpload(bool succeeded)
{
    // Cleared before the page is called, so that a page answering with a new upload command is not
    // turned away as busy.
    flow_.reset();
    const std::string movie = exportedMovie().string();
    std::error_code error;
    std::filesystem::remove(exportedMovie(), error);
    showTextAfterDelay(succeeded ? kUploaded : kUploadFailed, kSumeMessageSeconds);
    // The person may have moved to another page during the upload; the callback runs only while
    // the shown page is on the web host.
    if (shownPageIsOnWebHost())
        web()->runScript(callbackScript(upLoadMethod_, succeeded, movie));
}

void SumeWebView::cancelUpload()
{
    // flow_ is emptied before anything is cancelled, so a completion set off by the cancelling
    // finds no matching flow and reports nothing.
    auto flow = std::exchange(flow_, nullptr);
    if (!flow)
        return;
    if (flow->exporter)
        flow->exporter->cancelExport();
    if (flow->request)
        flow->request->cancel();
    std::error_code error;
    std::filesystem::remove(exportedMovie(), error);
    // Hidden at once and without a message, since a cancelled upload has no outcome to show.
    if (hudProgress_)
        hudProgress_->hide(false);
}

void SumeWebView::shoeHud(const std::string& text)
{
    if (!web())
        return;
    // One overlay is created on the web view and reused by later uploads.
    if (!hudProgress_) {
        hudProgress_ = ui::ProgressHUD::create(web());
        web()->addSubview(hudProgress_);
    }
    hudProgress_->setMode(ui::ProgressHUDMode::Indeterminate);
    hudProgress_->setLabelText(text);
    hudProgress_->show(true);
}

void SumeWebView::showTextAfterDelay(const std::string& text, double seconds)
{
    // The refusal for size comes before any overlay is up, so one is shown first and then switched
    // from spinner to text.
    if (!hudProgress_ || !hudProgress_->isShowing())
        shoeHud(text);
    // Still null when there is no web view to put the overlay on.
    if (!hudProgress_)
        return;
    hudProgress_->setMode(ui::ProgressHUDMode::Text);
    hudProgress_->setLabelText(text);
    hudProgress_->hide(true, seconds);
}
