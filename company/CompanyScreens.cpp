#include "company/CompanyScreens.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "home/HomeReplies.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

bool CompanyScreens::showFailure(const RequestCall::Outcome& outcome)
{
    using Kind = RequestCall::Outcome::Kind;
    if (outcome.kind != Kind::TransportFailed && outcome.kind != Kind::Unreadable)
        return false;
    Common::alerViewTip(RequestCall::kNetworkErrorText);
    return true;
}

std::string CompanyScreens::text(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

long long CompanyScreens::integer(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && !value->is_null() ? fnd::intValue(*value) : 0;
}

std::string CompanyScreens::pictureAddress(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? pictureAddress(*value) : std::string();
}

std::string CompanyScreens::pictureAddress(const fnd::Value& address)
{
    return address.is_string() ? HomeReplies::pictureAddress(address.get<std::string>(), AppConfig::webRoot())
                               : std::string();
}

fnd::Value CompanyScreens::list(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && value->is_array() ? *value : fnd::Value::array();
}

std::shared_ptr<ui::Label> CompanyScreens::label(const gfx::Rect& frame, double fontSize, const gfx::Color& colour)
{
    auto made = ui::Label::create(frame);
    made->setFont(gfx::Font::helvetica(fontSize));
    made->setTextColor(colour);
    made->setBackgroundColor(gfx::Color::clear());
    return made;
}

std::shared_ptr<ui::ImageView> CompanyScreens::logo()
{
    auto made = ui::ImageView::create(gfx::Rect{15, 15, 40, 40});
    made->setBorderWidth(0.5);
    made->setBorderColor(gfx::Color::fromRgb255(229, 229, 229));
    made->setClipsToBounds(true);
    return made;
}

void CompanyScreens::takeTaps(ui::View& view, std::weak_ptr<const void> owner, std::function<void(ui::View&)> onTap)
{
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(ui::TapGestureRecognizer::create(std::move(owner), [onTap](ui::GestureRecognizer& tap) {
        if (auto tapped = tap.view())
            onTap(*tapped);
    }));
}
