/*
 * Turns the command line into a filled set of options or a single message saying what is wrong
 * with it. The arguments are walked once from left to right, and the first bad one ends the walk.
 * Small text readers do the checking: they accept a value only if the whole text fits, and report
 * failure through an empty optional, or a message in the case of the port. Rules that involve two
 * options are checked after the walk, so the order in which options are typed does not matter to
 * them.
 */
#include "tools/jobclient/ProgramOptions.h"

#include "platform/foundation/TimeZone.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Reads a whole text as one finite number. Spaces at either end are dropped, which lets "39.9,
// 116.4" work as a coordinate; tabs are not dropped.
std::optional<double> number(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, so the decimal sign is always a point. It stops quietly at
    // the first character it cannot use, hence the check on end: "12abc" stops after 12 and is
    // refused. It also reads "inf" and "nan", which isfinite turns away.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "7", "7.1", "8.0.2".
bool isVersion(std::string_view text)
{
    // True while the last character seen was a digit. A point is accepted only then and resets it,
    // so ".7" and "7..1" fail inside the loop, while "7." and the empty text fail at the final
    // return.
    bool digitBefore = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digitBefore = true;
        else if (c == '.' && digitBefore)
            digitBefore = false;
        else
            return false;
    }
    return digitBefore;
}

// Looks at the scheme only, in lower case; what follows it is not examined.
bool isAddress(std::string_view text)
{
    return text.starts_with("http://") || text.starts_with("https://");
}

} // namespace

std::optional<NetworkKind> ProgramOptions::networkNamed(std::string_view name)
{
    if (name == "wifi")
        return NetworkKind::WiFi;
    if (name == "cellular")
        return NetworkKind::Cellular;
    if (name == "none")
        return NetworkKind::None;
    return std::nullopt;
}

std::optional<svc::Location> ProgramOptions::coordinate(std::string_view text)
{
    // Splits at the first comma. A second one ends up in the longitude text, where number refuses
    // it, so "1,2,3" gives nothing.
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto latitude = number(text.substr(0, comma));
    auto longitude = number(text.substr(comma + 1));
    // The limits themselves are allowed: "-90,180" is accepted, "90.1,0" is not.
    if (!latitude || !longitude || *latitude < -90 || *latitude > 90 || *longitude < -180 || *longitude > 180)
        return std::nullopt;
    svc::Location location;
    location.latitude = *latitude;
    location.longitude = *longitude;
    return location;
}

std::optional<std::pair<double, double>> ProgramOptions::screenSize(std::string_view text)
{
    // Only a lower-case x separates the two sizes: "320x568" becomes 320 and 568. Fractions are
    // accepted; zero is not, and 4096 is the largest value for either side.
    auto cross = text.find('x');
    if (cross == std::string_view::npos)
        return std::nullopt;
    auto width = number(text.substr(0, cross));
    auto height = number(text.substr(cross + 1));
    if (!width || !height || *width <= 0 || *height <= 0 || *width > 4096 || *height > 4096)
        return std::nullopt;
    return std::pair { *width, *height };
}

std::optional<double> ProgramOptions::decimal(std::string_view text)
{
    return number(text);
}

// Sets no upper limit; a caller that needs one, as --settle does, checks it itself.
std::optional<double> ProgramOptions::seconds(std::string_view text)
{
    auto value = number(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

std::filesystem::path ProgramOptions::defaultHome()
{
    // A variable that is set but empty counts as unset, here and for HOME; otherwise the result
    // would be a relative path that depends on the working folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "jobclient";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "jobclient";
    return std::filesystem::temp_directory_path() / "jobclient";
}

std::string ProgramOptions::usageText()
{
    // The default folder is worked out on each call, so the text shows the one that applies in the
    // current environment.
    return "usage: jobclient [options]\n"
           "  --home DIR               the application's sandbox (default: " + defaultHome().string() + ")\n"
           "  --fresh                  empty the sandbox first (a first start after installation); only a\n"
           "                           sandbox jobclient made, or an empty folder, is emptied\n"
           "  --demo                   start the sample service on 127.0.0.1 and use it\n"
           "  --log FILE               with --demo: one JSON line per request the service received\n"
           "  --service URL            the service root\n"
           "  --web URL                the web root\n"
           "  --script FILE            read commands from FILE (default: standard input)\n"
           "  --screen WxH             screen size in points (default 320x568)\n"
           "  --system-version V       system version (default 8.0)\n"
           "  --time-zone ZONE         time zone of the tz database, such as Asia/Shanghai\n"
           "  --network wifi|cellular|none\n"
           "  --carrier NAME           the SIM's carrier\n"
           "  --location LAT,LNG       grant location and place the device there (default: Beijing)\n"
           "  --deny-location          refuse location\n"
           "  --live [PORT]            serve the screen to a browser on http://127.0.0.1:PORT (default: a\n"
           "                           free port); the address, with its token, is printed first\n"
           "  --no-launch-hold         start without holding the start picture for 3.5 seconds\n"
           "  --no-page-warm-up        page processes draw no characters ahead of a page\n"
           "  --settle SECONDS         how long each command runs on, at most, for its replies and\n"
           "                           animations (default 0.4; 0: only what is ready at once)\n"
           "Exit status: 0 when every command ran and every expect held, 1 otherwise, 2 for a usage error,\n"
           "128 + the signal for a stop signal (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).\n";
}

// Gives the port as an int or, when the text is refused, the complete message for the user. "8080"
// and "localhost:8080" both give 8080.
std::variant<int, std::string> ProgramOptions::livePortNamed(std::string_view text)
{
    // An address may be named, but only the loopback address is served.
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        // Everything before the last colon counts as the host and must match exactly, so ":8080",
        // with an empty host, is refused too.
        auto host = text.substr(0, colon);
        if (host != "127.0.0.1" && host != "localhost")
            return "--live serves only 127.0.0.1, never " + std::string(host) + ": leave the address out";
        text = text.substr(colon + 1);
    }
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // A number too large for an int is reported through error, and one such as 70000 fits an int
    // but fails the range check. The empty text left by "localhost:" is refused as well.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535)
        return "--live needs a port from 0 to 65535 (0: a free one), not \"" + std::string(text) + "\"";
    return port;
}

// Starts from the defaults and overwrites them as options appear, so when a valued option is
// repeated the last one counts.
std::variant<ProgramOptions, ProgramOptions::UsageError> ProgramOptions::parse(const std::vector<std::string>& arguments)
{
    ProgramOptions options;
    options.home = defaultHome();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is taken whatever it begins with, which lets "--location -33.9,151.2" through. Call
        // it at most once per option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // Still names the option after value has moved i, because the reference was bound to its
        // element beforehand.
        auto missing = [&] { return UsageError { option + " needs a value" }; };
        if (option == "--fresh") {
            options.fresh = true;
        } else if (option == "--demo") {
            options.demo = true;
        } else if (option == "--deny-location") {
            options.denyLocation = true;
        } else if (option == "--no-launch-hold") {
            options.launchHold = false;
        } else if (option == "--no-page-warm-up") {
            options.pageWarmUp = false;
        } else if (option == "--help" || option == "-h") {
            // Only noted; the walk goes on, so a bad argument after --help still gives a usage
            // error.
            options.help = true;
        } else if (option == "--live") {
            options.livePort = 0;
            // The port is optional, so the next argument is looked at before it is taken. With
            // "--live --demo" the port stays 0 and --demo is read as its own option; with "--live
            // 8080" the number is consumed.
            if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
                auto port = livePortNamed(arguments[++i]);
                if (auto* refused = std::get_if<std::string>(&port))
                    return UsageError { *refused };
                options.livePort = std::get<int>(port);
            }
        } else if (option == "--home") {
            auto text = value();
            if (!text || text->empty())
                return missing();
            options.home = *text;
        } else if (option == "--service" || option == "--web") {
            auto text = value();
            if (!text)
                return missing();
            if (!isAddress(*text))
                return UsageError { option + " needs an http:// or https:// address, not \"" + *text + "\"" };
            (option == "--service" ? options.serviceRoot : options.webRoot) = *text;
        } else if (option == "--log") {
            auto text = value();
            if (!text || text->empty())
                return missing();
            options.serviceLog = *text;
        } else if (option == "--script") {
            auto text = value();
            if (!text || text->empty())
                return missing();
            options.script = *text;
        } else if (option == "--screen") {
            auto text = value();
            if (!text)
                return missing();
            // Stored before it is checked: an empty result means the text was refused, and the
            // options are then dropped with the return. --network and --location work the same
            // way.
            options.screen = screenSize(*text);
            if (!options.screen)
                return UsageError { "--screen needs WIDTHxHEIGHT in points, such as 320x568" };
        } else if (option == "--system-version") {
            auto text = value();
            if (!text)
                return missing();
            if (!isVersion(*text))
                return UsageError { "--system-version needs a version such as 7.1" };
            options.systemVersion = *text;
        } else if (option == "--time-zone") {
            auto text = value();
            if (!text || text->empty())
                return missing();
            if (!fnd::TimeZone::isKnownName(*text))
                return UsageError { "--time-zone needs a zone of the tz database, such as Asia/Shanghai, not \"" + *text + "\"" };
            options.timeZone = *text;
        } else if (option == "--network") {
            auto text = value();
            if (!text)
                return missing();
            options.network = networkNamed(*text);
            if (!options.network)
                return UsageError { "--network needs wifi, cellular or none" };
        } else if (option == "--carrier") {
            auto text = value();
            if (!text || text->empty())
                return missing();
            options.carrier = *text;
        } else if (option == "--settle") {
            auto text = value();
            if (!text)
                return missing();
            auto settle = seconds(*text);
            // Both 0 and 60 are accepted; negative values were already refused by seconds.
            if (!settle || *settle > 60)
                return UsageError { "--settle needs seconds from 0 to 60, such as 0.4" };
            options.settleSeconds = *settle;
        } else if (option == "--location") {
            auto text = value();
            if (!text)
                return missing();
            options.location = coordinate(*text);
            if (!options.location)
                return UsageError { "--location needs LATITUDE,LONGITUDE in degrees" };
        } else {
            return UsageError { "unknown option \"" + option + "\"" };
        }
    }
    // These checks wait until all arguments are read, so "--log FILE --demo" is as good as "--demo
    // --log FILE".
    if (options.demo && (options.serviceRoot || options.webRoot))
        return UsageError { "--demo brings its own service; leave out --service and --web" };
    if (options.serviceLog && !options.demo)
        return UsageError { "--log needs --demo" };
    if (options.location && options.denyLocation)
        return UsageError { "--location and --deny-location exclude each other" };
    return options;
}
