#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ProgressHUD;
class View;
class ViewController;
enum class ProgressHUDMode;
}

// The kit's front end to the loading overlay: a spinner, a text or the animated GIF
// "JxRefresh" over a screen's view or the key window. Every instance whose overlay shows is
// kept in one application-wide list until the overlay has hidden. An overlay already on the
// host is reused (the front-most one). Main thread only.
class JxLoadingController : public std::enable_shared_from_this<JxLoadingController> {
public:
    static constexpr const char* defaultGifName = "JxRefresh";
    // Seconds an overlay stays up at least once a hide is asked for.
    static constexpr double minimumShowTime = 0.3;
    static constexpr double gifSide = 90;
    // hudType 1 shows a GIF; any other shows a spinner (or text only, for the hiding forms).
    static constexpr int gifHudType = 1;

    // Each returns the instance that drives the overlay shown.
    static std::shared_ptr<JxLoadingController> showLoadingActivityViewOn(ui::ViewController& screen);
    static std::shared_ptr<JxLoadingController> showLoadingActivityViewOnWithTitle(ui::ViewController& screen,
        const std::string& title);
    // Text only; hides after `after` seconds, then runs `complete`.
    static std::shared_ptr<JxLoadingController> showLoadingSoonDisplayActivityViewOnWithTitleWithAfterWithComplete(
        ui::ViewController& screen, const std::string& title, double after, std::function<void()> complete);
    static std::shared_ptr<JxLoadingController> showLoadingActivityViewOnHudType(ui::ViewController& screen,
        int hudType);
    // For the GIF type `titleOrGif` names the GIF (empty: "JxRefresh"), else it is the text.
    static std::shared_ptr<JxLoadingController> showLoadingActivityViewOnHudTypeTitleOrGif(
        ui::ViewController& screen, int hudType, const std::string& titleOrGif);
    static std::shared_ptr<JxLoadingController> showLoadingSoonDisplayActivityViewOnHudTypeTitleOrGifWithAfterWithComplete(
        ui::ViewController& screen, int hudType, const std::string& titleOrGif, double after,
        std::function<void()> complete);
    // A spinner on the key window; nothing without one.
    static std::shared_ptr<JxLoadingController> showLoadingActivityView();

    // Hides, without delay, what the registered instances drive on the host; nothing when no
    // overlay is there.
    static void hideLoadingActivityViewOn(ui::ViewController& screen);
    static void hideLoadingActivityView();

    // The instances whose overlay shows, in the order they were shown.
    static std::vector<std::shared_ptr<JxLoadingController>> showingControllers();

    static std::shared_ptr<JxLoadingController> initWithHUDWithTitle(std::shared_ptr<ui::ProgressHUD> hud,
        const std::string& title);

    const std::shared_ptr<ui::ProgressHUD>& hud() const { return hud_; }
    void showLoadingActivityView(ui::ProgressHUDMode mode);
    // After `delay` seconds the overlay hides, animated and removing itself, once it has been
    // up minimumShowTime; then this instance leaves the list and `complete` runs. An empty
    // `complete` keeps one asked for earlier.
    void hideLoadingActivityViewWithComplete(std::function<void()> complete, double delay);

    explicit JxLoadingController(std::shared_ptr<ui::ProgressHUD> hud);

private:
    static std::shared_ptr<JxLoadingController> show(const std::shared_ptr<ui::View>& host, ui::ProgressHUDMode mode,
        const std::string& title, const std::optional<std::string>& gifName);
    static void hideOn(const std::shared_ptr<ui::View>& host);
    static void overlayDidHide(const ui::ProgressHUD* hud);

    std::shared_ptr<ui::ProgressHUD> hud_;
    std::function<void()> complete_;
};
