/*
 * Puts a static information screen together once, when its view loads: viewDidLoad hands over to
 * initControls, which places the pictures, texts and link buttons at fixed positions laid out for
 * a width of 320 points. The title of a link button and the method that opens it read the same
 * AppConfig key, so a changed setting reaches both. The button closures hold the screen weakly,
 * because the screen owns the view that owns them.
 */
#include "account/AboutViewController.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace {

constexpr const char* kAboutDescription =
    "Corvana客户端，为大学生量身打造的求职社交服务类应用。不仅提供最新的岗职位信息查询、名企员工现身说法，"
    "更提供个性化定制阅读服务，帮助大学生认知行业，积累职场经验，找到自己的方向。";

std::shared_ptr<ui::Label> aboutLabel(const gfx::Rect& frame, const std::string& text, gfx::Font font)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(gfx::Color::black());
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

} // namespace

std::shared_ptr<AboutViewController> AboutViewController::create()
{
    return std::make_shared<AboutViewController>();
}

void AboutViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    setTitle(std::string("关于我们"));
    initControls();
}

void AboutViewController::initControls()
{
    // Before system 7 the content starts under the bar rather than under the screen's top.
    const double shift = fnd::Device::current().systemVersionNumber() >= 7 ? 0 : -64;
    // Takes y as measured from the top of the screen with the bar included: the logo's 109.5 stays
    // as it is from system 7 on and becomes 45.5 before it.
    auto at = [shift](double x, double y, double width, double height) { return gfx::Rect{x, y + shift, width, height}; };

    auto logo = ui::ImageView::create(at(56, 109.5, 73.5, 45.5));
    logo->setImage(Common::packagePicture("logo_qo147x91"));
    view()->addSubview(logo);
    auto mark = ui::ImageView::create(at(153, 109.5, 45.5, 45.5));
    mark->setImage(Common::packagePicture("logo_qo91x91"));
    view()->addSubview(mark);
    view()->addSubview(aboutLabel(at(207, 120, 100, 20), "Corvana", gfx::Font::helveticaBold(18)));
    auto description = aboutLabel(at(21, 188, 271.5, 80), kAboutDescription, gfx::Font::helvetica(13));
    description->setNumberOfLines(0);
    description->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    view()->addSubview(description);

    std::weak_ptr<const void> target = weak_from_this();
    // Both pointers expire with the screen: the untyped one is the target given to addTarget, the
    // typed one lets the closure call a member. A shared_ptr must already own the screen, as
    // create() arranges, or shared_from_this throws.
    std::weak_ptr<AboutViewController> weakSelf = std::static_pointer_cast<AboutViewController>(shared_from_this());
    struct Link {
        const char* caption;
        double y;
        const char* key;
        void (AboutViewController::*open)();
    };
    for (const Link& link : {Link{"官方网站:", 297, kOfficialSiteKey, &AboutViewController::openWebSite},
                             Link{"WAP网站:", 317, kWapSiteKey, &AboutViewController::openWepSite}}) {
        // The caption box is 200 high, so its middle lies at y + 100, the same as that of the
        // 20-high button placed at y + 90: 397 in the first row, 417 in the second.
        auto caption = aboutLabel(at(21, link.y, 200, 200), link.caption, gfx::Font::helvetica(13));
        view()->addSubview(caption);
        auto button = ui::Button::create(ui::ButtonType::System, at(40, link.y + 90, 200, 20));
        button->setTitle(AppConfig::value(link.key));
        button->setTitleColor(gfx::Color::fromRgb255(0, 153, 252));
        button->titleLabel()->setFont(gfx::Font::helvetica(13));
        // A title centred in the 200 points from x 40 would run into its caption: the button
        // starts after the caption instead and is as wide as its address.
        const double left = 21 + caption->sizeThatFits({200, 20}).width + 4;
        // The cap keeps 10 points free at the right of a 320-point screen: a caption 60 wide gives
        // left 85 and at most 225 for the address.
        const double width = std::min(button->sizeThatFits({0, 20}).width, 320 - left - 10);
        button->setFrame(at(left, link.y + 90, width, 20));
        // The member pointer is copied into the closure, since link belongs to a list that is gone
        // after the loop.
        button->addTarget(target, [weakSelf, open = link.open](ui::Control&) {
            if (auto screen = weakSelf.lock())
                ((*screen).*open)();
        }, ui::ControlEvent::TouchUpInside);
        view()->addSubview(button);
    }
    const std::string version = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    view()->addSubview(aboutLabel(at(21, 337, 200, 200), "软件版本：v" + version, gfx::Font::helvetica(13)));
}

void AboutViewController::openWebSite()
{
    ui::Application::shared().openURL(AppConfig::value(kOfficialSiteKey));
}

void AboutViewController::openWepSite()
{
    ui::Application::shared().openURL(AppConfig::value(kWapSiteKey));
}
