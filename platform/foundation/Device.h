#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace fnd {

// Facts about the device the client runs on. Thread-safe.
class Device {
public:
    struct ScreenSize {
        double width = 0;  // points
        double height = 0; // points
    };
    // How the person holds the phone; left and right name the side the home button is on.
    enum class Orientation { Portrait, LandscapeLeft, LandscapeRight };

    static Device& current();

    // A random UUID in its 36-character upper-case form, made once per install and kept in
    // Library/identifierForVendor of the current sandbox.
    std::string identifierForVendor();
    // The hardware name the kernel reports (uname), such as "x86_64".
    std::string machineName();
    std::string systemName();
    // "8.0" until set.
    std::string systemVersion();
    void setSystemVersion(std::string version);
    // The leading number of the version text ("7.1.2" reads 7.1); 0 when there is none.
    double systemVersionNumber();
    // The kind of device, "iPhone".
    std::string model();
    // The kind of device as the user's language names it; the phone platform keeps its
    // product names untranslated, so it is the model in every language.
    std::string localizedModel();

    // 320 by 568 points until set.
    ScreenSize screenSize();
    void setScreenSize(double width, double height);
    // Pixels per point; 2 until set.
    double screenScale();
    void setScreenScale(double scale);

    // Portrait until set. Setting it only records the fact: ui::Screen::rotate turns the
    // windows and tells the screens.
    Orientation orientation();
    void setOrientation(Orientation orientation);
    static bool isLandscape(Orientation orientation) { return orientation != Orientation::Portrait; }

    // Back to the defaults above; the identifier is untouched (it lives in the sandbox).
    void reset();

private:
    Device() = default;

    std::mutex mutex_;
    std::string systemVersion_ = "8.0";
    ScreenSize screenSize_ { 320, 568 };
    double screenScale_ = 2;
    Orientation orientation_ = Orientation::Portrait;
    std::string identifierFile_;
    std::uint64_t identifierGeneration_ = UINT64_MAX; // the sandbox generation it was read in
    std::string identifier_;
};

} // namespace fnd
