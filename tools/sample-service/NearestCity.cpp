/*
 * Finds the table row closest to a requested coordinate and returns its city text. Both
 * coordinates are read with the same tolerant number reader, then every usable row is compared by
 * its angle on a sphere and the smallest wins. Nothing is kept between calls.
 */
#include "tools/sample-service/NearestCity.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace sample {

namespace {

// Takes a JSON number or text that is a number from end to end: "31.2" is read, while "" and
// "31.2N" are not. The finite check is needed because from_chars also accepts "inf" and "nan".
std::optional<double> number(const fnd::Value& value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    double result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<double> numberMember(const fnd::Value& object, std::string_view key)
{
    const fnd::Value* value = fnd::member(object, key);
    return value ? number(*value) : std::nullopt;
}

// The central angle between two points on a sphere (haversine), enough to rank distances.
double angle(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double radians = std::numbers::pi / 180;
    double dLat = (lat2 - lat1) * radians;
    double dLng = (lng2 - lng1) * radians;
    // The squared sines make the date line harmless: longitudes 179 and -179 differ by 358 degrees
    // here, yet give the same value as 2 degrees.
    double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can lift the root slightly above 1, where asin would give NaN and spoil the
    // comparisons; the cap prevents that.
    return 2 * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace

std::optional<fnd::Value> NearestCity::lookup(const fnd::Value& cities, const fnd::Value& parameter)
{
    auto lat = numberMember(parameter, "lat");
    auto lng = numberMember(parameter, "lng");
    if (!lat || !lng || !cities.is_array())
        return std::nullopt;
    const fnd::Value* nearest = nullptr;
    double nearestAngle = 0;
    for (const auto& city : cities) {
        auto cityLat = numberMember(city, "lat");
        auto cityLng = numberMember(city, "lng");
        const fnd::Value* text = fnd::member(city, "city");
        // An incomplete row is skipped, so it does not spoil the lookup for the others.
        if (!cityLat || !cityLng || !text)
            continue;
        double distance = angle(*lat, *lng, *cityLat, *cityLng);
        // The first usable row is taken at whatever distance. The strict comparison then keeps the
        // earlier row on a tie.
        if (!nearest || distance < nearestAngle) {
            nearest = text;
            nearestAngle = distance;
        }
    }
    if (!nearest)
        return std::nullopt;
    return fnd::Value { { "city", *nearest } };
}

} // namespace sample
