/*
 * Posts a text, in some cases with a picture and a link, to the channel whose button was tapped. A
 * tap runs through shareBtmClick and sendShareText to requestFinished, then through shareMethod,
 * which may put uploadPicture in between, to shareAndContentAndImage, which posts; requestFailed
 * goes straight to that last step. The channel index travels along as button tag, request tag and
 * captured value, so several channels can be in progress side by side. running_ holds off a second
 * tap on a channel until endFlow, while the one overlay depends on waiting requests and uploads_.
 * Openers must set the properties before the view loads, since viewDidLoad already reads some of
 * them.
 */
#include "share/ShareViewController.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Font.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"
#include "share/BoundPhone.h"
#include "store/ShareStatic.h"

namespace {

// The statistic's code of each channel, in button order.
constexpr std::array<const char*, svc::kShareChannelCount> kStatisticCodes { "5", "2", "7", "8", "4", "9" };
// Indices in button order, which are also the numeric values of svc::ShareChannel, as viewDidLoad
// casts one to the other. A change in the enum's order has to be matched here and in
// kStatisticCodes.
constexpr int kWeChatSession = 4;
constexpr int kWeChatTimeline = 5;

// The search goes on behind the inserted value, so a value that itself contains the placeholder is
// not expanded again: a 7-character value put in at 4 resumes at 11. The placeholder must not be
// empty, since an empty one matches at every position and the loop would not end.
void replaceAll(std::string& text, std::string_view placeholder, const std::string& value)
{
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

// The comparison is case-sensitive: ".jpg" gives the JPEG type, while ".JPG" falls through to the
// general binary type.
std::string shareMimeTypeOf(const std::filesystem::path& path)
{
    const auto extension = path.extension().string();
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    return "application/octet-stream";
}

} // namespace

std::shared_ptr<ShareViewController> ShareViewController::create()
{
    return std::make_shared<ShareViewController>();
}

ShareViewController::ShareViewController()
    : calls_(std::make_unique<ServiceCall>()), requests_(std::make_unique<TaggedRequests>())
{
}

// Defined where ServiceCall and TaggedRequests are complete, which the unique_ptr members need for
// deletion.
ShareViewController::~ShareViewController() = default;

void ShareViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("分享"));
    shareList_.clear();
    for (int i = 0; i < svc::kShareChannelCount; ++i)
        shareList_.push_back(static_cast<svc::ShareChannel>(i));

    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 80 : 20;
    std::weak_ptr<ShareViewController> weakSelf = std::static_pointer_cast<ShareViewController>(sharedBase());
    double bottom = top;
    // Each call returns the bottom of its own title, and the last channel lies in the lowest row,
    // so its value is the one to keep. With six channels and top 80, the second row's icons start
    // at 160 and its titles end at 160 + 40 + 4 + 20 = 224, which puts the preset text at 254.
    for (int i = 0; i < svc::kShareChannelCount; ++i)
        bottom = addChannelButton(*view(), i, top, [weakSelf](ui::Button& button) {
            if (auto panel = weakSelf.lock())
                panel->shareBtmClick(button);
        });
    if (!inviteCode_.empty()) {
        // A page's invitation text: the person sees what will go out before choosing.
        auto preset = ui::Label::create({ 20, bottom + 30, 280, 0 });
        preset->setTag(kPresetTextTag);
        preset->setText(inviteCode_);
        preset->setNumberOfLines(0);
        preset->setFont(gfx::Font::helvetica(14));
        preset->setTextColor(gfx::Color::gray());
        // The height can be measured only now, after text, font and unlimited lines are set; the
        // huge height limit lets the text take what it needs at width 280.
        preset->setFrame({ 20, bottom + 30, 280, preset->sizeThatFits({ 280, 1e6 }).height });
        view()->addSubview(preset);
    }
    view()->setBackgroundColor(gfx::Color::white());
    if (flag_ == 0) {
        initProgress();
        HUD()->setLabelText(kCheckingText);
    }
}

void ShareViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void ShareViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (flag_ != 0)
        return;
    if (!UserDataManager::sharedUserDataManager()->getUserId()) {
        // The check needs an account: ask for a sign-in once; a person who comes back without
        // one can still leave, and a tap asks again.
        if (askedSignIn_)
            return;
        askedSignIn_ = true;
        BoundPhone::pushSignIn(*this);
        return;
    }
    checkPhone();
}

bool ShareViewController::onStack() const
{
    return navigationController() != nullptr;
}

// Needs a signed-in user and the progress overlay: viewDidAppear calls it after testing the id,
// and just when flag_ is 0, the case in which viewDidLoad made the overlay.
void ShareViewController::checkPhone()
{
    // An earlier check has left the loading text here, so the label is set back for this one.
    HUD()->setLabelText(kCheckingText);
    const auto userId = *UserDataManager::sharedUserDataManager()->getUserId();
    calls_->start(
        *this, "phone", [userId] { return UserRequest::checkIsPhoneUserOutcome(userId); },
        [](ShareViewController& panel, std::optional<long long> phone) {
            if (!panel.onStack())
                return;
            panel.HUD()->setLabelText(kLoadingText);
            BoundPhone::accept(panel, phone);
        });
}

void ShareViewController::shareBtmClick(ui::Button& button)
{
    const int index = button.tag() - kChannelTagBase;
    if (index < 0 || index >= svc::kShareChannelCount)
        return;
    if (!UserDataManager::sharedUserDataManager()->getUserId()) {
        BoundPhone::pushSignIn(*this);
        return;
    }
    // Just this channel is held back; the others still take taps while it is busy.
    if (running_[index])
        return;
    // count_ carries the index into BdhDtmIShZYWTJbd, which takes no argument. From there the
    // request's tag holds it, so a later tap on another channel does not redirect this one.
    count_ = index;
    BdhDtmIShZYWTJbd();
}

void ShareViewController::BdhDtmIShZYWTJbd()
{
    sendShareText(count_);
}

void ShareViewController::sendShareText(int index)
{
    running_[index] = true;
    startLoadingAnimation();
    fnd::Value parameters;
    std::string_view method;
    if (ifUserId_ == 1) {
        parameters = { { "key", key_ } };
        method = kShareTextMethod;
    } else {
        parameters = { { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") },
                       { "key", key_ } };
        method = kShareContentMethod;
    }
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), index, method, parameters);
}

void ShareViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // The tag given to send comes back from settle and names the channel. It is range-checked
    // before it indexes running_ or shareList_.
    const auto tag = request ? requests_->settle(*request, true) : std::nullopt;
    if (!tag || *tag < 0 || *tag >= svc::kShareChannelCount || !onStack())
        return;
    const auto judged = judgeReply(false, request->responseString(), RequestEnvelope::sentMethod(*request));
    if (judged.succeeded()) {
        // Only an empty text is filled, so a preset one survives, and the first fetched one serves
        // the later channels too.
        if (inviteCode_.empty())
            if (const auto* content = fnd::member(judged.data, "content"))
                inviteCode_ = fnd::stringValue(*content);
        // This also covers a preset text. On later replies the placeholders are already replaced.
        if (ifUserId_ == 1) {
            replaceAll(inviteCode_, "{0}", company_);
            replaceAll(inviteCode_, "{1}", school_);
        }
        shareMethod(*tag);
    } else {
        endFlow(*tag);
    }
    // Has to follow shareMethod: if that began an upload, uploads_ is already above 0 and the
    // overlay stays up for it.
    hideOverlayWhenIdle();
}

// A failed fetch does not end the share: a fixed text with the store address goes out instead,
// without picture or statistic. The channel stays busy until that post reports back.
void ShareViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    const auto tag = request ? requests_->settle(*request, false) : std::nullopt;
    if (!tag || *tag < 0 || *tag >= svc::kShareChannelCount || !onStack())
        return;
    shareAndContentAndImage(*tag, std::string(kFallbackText) + AppConfig::value("storeUrl"), std::nullopt,
                            std::nullopt, false);
    hideOverlayWhenIdle();
}

void ShareViewController::shareMethod(int index)
{
    std::string text = sharContent_.empty() ? inviteCode_ : sharContent_;
    // Tested before the upload case, so for this class the moments channel posts the slogan even
    // when isUpLoadImage_ is set; the session channel can still upload.
    if (shareClass_ == kIndividualCenter && index == kWeChatTimeline) {
        shareAndContentAndImage(index, std::string(kSlogan) + AppConfig::value("sloganLink"),
                                Common::packagePictureFile(kAppIcon), AppConfig::value("downloadUrl"), true);
        return;
    }
    if (isUpLoadImage_ && (index == kWeChatSession || index == kWeChatTimeline)) {
        uploadPicture(index, std::move(text));
        return;
    }
    shareAndContentAndImage(index, std::move(text), std::nullopt, std::nullopt, true);
}

void ShareViewController::uploadPicture(int index, std::string text)
{
    const auto path = Common::GetScrrenPath();
    // An unreadable file becomes empty bytes and so meets the same test as an empty one.
    const auto file = fnd::FileManager::defaultManager().contents(path).value_or(fnd::Bytes());
    // No picture, nothing to link to: the share fails rather than send an empty file.
    if (file.empty()) {
        endFlow(index);
        hideOverlayWhenIdle();
        Common::alerViewTip(kShareFailedText);
        return;
    }
    // Paired with one endUpload for each upload, reached either from `failed` or from the success
    // path; a missed call would keep the overlay up.
    ++uploads_;
    startLoadingAnimation();
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    auto client = Common::newOperationManager();
    client->setRequestSerializer(net::RequestSerializer::plain());
    // Set after the serializer is replaced, because the timeout belongs to the serializer now in
    // place.
    client->requestSerializer().setTimeoutInterval(kUploadTimeOutSeconds);
    std::weak_ptr<ShareViewController> weakSelf = std::static_pointer_cast<ShareViewController>(sharedBase());
    auto failed = [weakSelf, index] {
        auto panel = weakSelf.lock();
        // endUpload comes first so that the count drops even for a closed panel, which then shows
        // no tip.
        if (!panel || !panel->endUpload())
            return;
        panel->endFlow(index);
        Common::alerViewTip(kShareFailedText);
    };
    client->post(
        kUploadPath, fnd::Value::object(),
        [userId, file, name = path.filename().string(), type = shareMimeTypeOf(path)](net::FormData& form) {
            // The service reads the user's id as a plain field of this form, not from an envelope.
            form.addField("userId", userId);
            form.addFileData("file", file, name, type);
        },
        [weakSelf, index, text, path, failed](const fnd::Value& reply) {
            // The code is read from mobileRespHeader.respCode and the picture's id from
            // mobileRespBody.data.sharepicid. A missing level gives null and ends in `failed`, as
            // does a code other than 2000.
            const auto* header = fnd::member(reply, "mobileRespHeader");
            const auto* code = header ? fnd::member(*header, "respCode") : nullptr;
            if (!code || fnd::intValue(*code) != 2000) {
                failed();
                return;
            }
            const auto* body = fnd::member(reply, "mobileRespBody");
            const auto* data = body ? fnd::member(*body, "data") : nullptr;
            const auto* id = data ? fnd::member(*data, "sharepicid") : nullptr;
            const auto pictureId = id ? fnd::stringValue(*id) : std::string();
            // A link without the picture's id leads to no picture.
            if (pictureId.empty()) {
                failed();
                return;
            }
            auto panel = weakSelf.lock();
            if (!panel || !panel->endUpload())
                return;
            const auto link = sharedPictureHost() + kSharedPicturePath + pictureId;
            auto& sharing = svc::SocialShare::shared();
            // Both WeChat links move to this page, whichever of the two was tapped; the post below
            // sets the tapped channel's link once more to the same value.
            sharing.setWeChatSessionURL(link);
            sharing.setWeChatTimelineURL(link);
            panel->shareAndContentAndImage(index, text, gfx::Image::fromFile(path), link, true);
        },
        [failed](const net::Error&) { failed(); });
}

// The index must be within the channel count and the view loaded, because shareList_ is filled in
// viewDidLoad and at() throws on an empty list. running_ is set here too, so a direct call also
// blocks taps.
void ShareViewController::shareAndContentAndImage(int index, std::string text, std::optional<gfx::Image> picture,
                                                  std::optional<std::string> link, bool reportsStatistic)
{
    running_[index] = true;
    const auto channel = shareList_.at(static_cast<std::size_t>(index));
    auto& sharing = svc::SocialShare::shared();
    // postShare takes no link, so a WeChat channel's link has to be set on the shared component
    // before the post.
    const auto weChatLink = link.value_or(AppConfig::value("shareLink"));
    if (channel == svc::ShareChannel::WeChatSession)
        sharing.setWeChatSessionURL(weChatLink);
    else if (channel == svc::ShareChannel::WeChatTimeline)
        sharing.setWeChatTimelineURL(weChatLink);
    std::weak_ptr<ShareViewController> weakSelf = std::static_pointer_cast<ShareViewController>(sharedBase());
    sharing.postShare(channel, std::move(text), std::move(picture), weakSelf,
                      [weakSelf, index, reportsStatistic](int responseCode) {
                          auto panel = weakSelf.lock();
                          if (!panel || !panel->onStack())
                              return;
                          // Released before the result is looked at, so a post that did not
                          // succeed leaves the channel free for another try.
                          panel->endFlow(index);
                          if (responseCode != svc::kSharePostSucceeded)
                              return;
                          if (reportsStatistic && panel->isSeminar_) {
                              // A record that is not an object is replaced by an empty one, so the
                              // key can be set. The code overwrites that of an earlier post: index
                              // 2 writes "7", a later post to index 5 writes "9".
                              fnd::Value record = panel->dicParama_.is_object() ? panel->dicParama_
                                                                                : fnd::Value::object();
                              record["channel"] = kStatisticCodes[static_cast<std::size_t>(index)];
                              panel->dicParama_ = record;
                              ShareStatic::shareStaticSuccessFailed(record, {}, {});
                          }
                          Common::alerViewTip(kSharedText);
                      });
}

bool ShareViewController::endUpload()
{
    --uploads_;
    hideOverlayWhenIdle();
    return onStack();
}

// A flow that ends while the panel is open must come through here, or the channel's button stays
// dead.
void ShareViewController::endFlow(int index)
{
    running_[index] = false;
}

// One overlay serves the fetches and uploads of all channels, so it goes when none is left. Posts
// are not counted.
void ShareViewController::hideOverlayWhenIdle()
{
    if (!requests_->waiting() && uploads_ == 0)
        endLoadingAnimation();
}

double ShareViewController::addChannelButton(ui::View& panel, int index, double top,
                                             std::function<void(ui::Button&)> onTap)
{
    const auto channel = static_cast<svc::ShareChannel>(index);
    // Integer division picks the row and the remainder the column: index 5 is column 1, row 1, at
    // x = 100 and y = top + 80.
    const gfx::Rect frame { (index % 4) * 80.0 + 20, (index / 4) * 80.0 + top, 40, 40 };
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setBackgroundImage(svc::SocialShare::icon(channel));
    button->setTag(kChannelTagBase + index);
    // The margins stretch the 40 by 40 icon over its title: 24 below covers the gap of 4 and the
    // title's 20, and 10 on each side matches its width of 60.
    button->setTouchAreaMargins(gfx::EdgeInsets { 0, 10, 24, 10 });
    button->addAction([onTap = std::move(onTap)](ui::Control& control) { onTap(static_cast<ui::Button&>(control)); },
                      ui::ControlEvent::TouchUpInside);
    panel.addSubview(button);

    auto title = ui::Label::create({ (index % 4) * 80.0 + 10, frame.maxY() + 4, 60, 20 });
    title->setText(svc::SocialShare::channelTitle(channel));
    title->setTextColor(gfx::Color::black());
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setFont(gfx::Font::helvetica(14));
    panel.addSubview(title);
    return title->frame().maxY();
}

std::string ShareViewController::sharedPictureHost()
{
    const auto root = AppConfig::webRoot();
    const auto scheme = root.find("://");
    const auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    auto hostEnd = root.find('/', hostStart);
    if (hostEnd == std::string::npos)
        hostEnd = root.size();
    auto host = root.substr(hostStart, hostEnd - hostStart);
    // A colon followed by "]" lies inside a bracketed IPv6 address and is no port: "[::1]" stays
    // whole, while "[::1]:8080" loses ":8080".
    if (const auto colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host.erase(colon);
    return root.substr(0, hostStart) + host + ":80";
}
