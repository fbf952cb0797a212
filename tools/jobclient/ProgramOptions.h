#pragma once

#include "platform/services/Location.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class NetworkKind { WiFi, Cellular, None };

// What `jobclient` was asked on its command line.
struct ProgramOptions {
    std::filesystem::path home;
    bool fresh = false;
    bool demo = false;
    std::optional<std::string> serviceRoot;
    std::optional<std::string> webRoot;
    // The sample service's request log (with --demo).
    std::optional<std::filesystem::path> serviceLog;
    std::optional<std::filesystem::path> script;
    std::optional<std::pair<double, double>> screen; // points
    std::optional<std::string> systemVersion;
    std::optional<std::string> timeZone;
    std::optional<NetworkKind> network;
    std::optional<std::string> carrier;
    std::optional<svc::Location> location;
    bool denyLocation = false;
    // The start-up's hold of the start picture (off for scripted checks).
    bool launchHold = true;
    // Page processes draw the characters of pages ahead (off for scripted checks, where the
    // processor time it takes is only the tests' cost).
    bool pageWarmUp = true;
    // How long each command runs the application on for its replies and animations, at most.
    double settleSeconds = 0.4;
    bool help = false;
    // --live: the port of the live screen on 127.0.0.1 (0: a free one).
    std::optional<int> livePort;

    struct UsageError {
        std::string message;
    };
    // `arguments` without the program's name.
    static std::variant<ProgramOptions, UsageError> parse(const std::vector<std::string>& arguments);
    static std::string usageText();
    // $XDG_DATA_HOME/jobclient, else ~/.local/share/jobclient.
    static std::filesystem::path defaultHome();

    // Readers shared with the command interpreter; nothing for a malformed text.
    static std::optional<NetworkKind> networkNamed(std::string_view name);
    // "LAT,LNG" in degrees, within the globe.
    static std::optional<svc::Location> coordinate(std::string_view text);
    // "320x568": both positive.
    static std::optional<std::pair<double, double>> screenSize(std::string_view text);
    // A plain decimal number ("3", "-0.5"), blanks around it allowed.
    static std::optional<double> decimal(std::string_view text);
    // "PORT" or "127.0.0.1:PORT"; the reason when the text names another address or no port.
    static std::variant<int, std::string> livePortNamed(std::string_view text);
    // A decimal number that is not negative.
    static std::optional<double> seconds(std::string_view text);
};
