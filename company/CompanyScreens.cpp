#include "company/CompanyScreens.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "home/HomeReplies.h"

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
