#pragma once

#include "platform/graphics/Rect.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class DatePicker;
class NavigationController;
class PickerView;
class RefreshView;
class ScrollView;
class TabBarController;
class TableView;
class View;
class WebView;
} // namespace ui

// What a person sees on the screen, read from the application's windows: views that are
// shown (not hidden, not transparent, inside their clipping super views and the screen), front-
// most first: the front window first and, inside a window, the view drawn last first.
// Main thread only.
class ScreenReader {
public:
    struct Shown {
        std::shared_ptr<ui::View> view;
        gfx::Rect screenRect; // the part a person sees, in screen points
    };

    // Every shown view, front-most first.
    static std::vector<Shown> shownViews();
    // The texts a person reads: the front-most screen (window, or a screen presented over it)
    // first, each top to bottom and left to right, and what a see-through dimming layer (an
    // alert's, a pop-up's) covers after everything in front of it; a text shown again by a view
    // inside the view that shows it (a button's title label) counts once. An empty field reads as
    // its placeholder, a picture that takes no touch as its label. A shown web page adds its text,
    // its links marked "[link] TEXT" (its title is drawn nowhere but in its text).
    static std::vector<std::string> texts();
    // The front-most shown view whose text is `text`, else the front-most whose text contains it.
    static std::optional<Shown> findByText(std::string_view text);
    static std::optional<Shown> findByTag(int tag);
    // The front-most shown view whose text, empty field's placeholder or label is `text`, else
    // holds it, and that shows whole: nothing of it clipped away or off the screen.
    static std::optional<Shown> findWhole(std::string_view text);

    // Whether `text` shows whole: findWhole() finds a view, or a shown web page's line holding it
    // lies wholly inside the page's shown part.
    static bool showsWhole(std::string_view text);
    // Where `text` lies in the scroll view's content (its own coordinates), laid out though out
    // of sight: the first view inside it that findWhole() would match (not hidden, not
    // transparent), else the first line holding it of a web page inside it or holding it.
    static std::optional<gfx::Rect> placeInContent(ui::ScrollView& scrollView, std::string_view text);
    // The part of the scroll view a person sees, in its own coordinates; nothing when none shows.
    static std::optional<gfx::Rect> seenPart(const ui::ScrollView& scrollView);

    // Where a tap on `text` should land. A view matches by its text, by an empty field's
    // placeholder or by its accessibility label, wholly before in part. Among matches, the
    // front-most that takes taps (its tap reaches a control, a cell, a text input or a view
    // with a tap or press recognizer) wins; two such of one kind on one screen, leading to
    // different views, are equally likely: `ambiguous` then lists them and `target` is empty.
    // Without any that takes taps, the front-most match.
    struct TapTarget {
        std::optional<Shown> target;
        std::vector<Shown> ambiguous;
    };
    static TapTarget findTapTarget(std::string_view text);
    // Whether a touch that reaches `hit` instead of `caption` still does what a person means: the
    // caption takes no touch of its own and `hit` belongs to a control beside it, whose touch
    // area takes the caption in (a share button's name under its enlarged button).
    static bool isCaptionOf(const ui::View& caption, const std::shared_ptr<ui::View>& hit);
    // Whether a tap at the point reaches a view that takes it: a control, a row, a text input, a
    // picker's wheels, a tab bar item, a text with links or a view with a tap or press recognizer.
    static bool takesTapAt(gfx::Point screenPoint);
    // Names what a touch meant for `covered` reaches instead: the view around `cover` that lies
    // over `covered` (not holding it), by what a person takes it for, where it lies on the screen
    // and the first text `texts` reads of it, else the picture it holds; and how it goes: a tap
    // it takes itself, or its own button that closes it (`tap 关闭`).
    static std::string describeCover(const ui::View& cover, const ui::View& covered);
    // Where the point lies on a panel that a button of its own closes (the 特别提示 panel's 关闭):
    // the panel as describeCover() names it, with that button. Empty elsewhere.
    static std::string panelAt(gfx::Point screenPoint);
    // The front-most view drawn over part of `target` that lies outside `list` (a panel laid over
    // the foot of a list); nothing when the whole of it is clear.
    static std::optional<Shown> coverOutside(const ui::View& target, const ui::View& list);
    // The part of the scroll view a person sees and that no view outside it covers at its top or
    // foot, in its own coordinates; nothing when none shows.
    static std::optional<gfx::Rect> clearPart(const ui::ScrollView& scrollView);
    // The titles of every button of the shown alert or action sheet, in order; empty when none
    // shows or it has no buttons.
    static std::vector<std::string> modalButtons();
    // The choices beside a button (its siblings that show a mark of their own when chosen), by
    // their titles, while none of them is chosen; empty when it has none or one is chosen.
    static std::vector<std::string> unchosenChoices(const ui::View& button);
    // The words heading the view's group: the first label beside it (a pop-up's title).
    static std::string headingBeside(const ui::View& view);
    // The text a person taps to put the keyboard in the front-most shown field (its text, else
    // its placeholder, else its place as "X,Y"); empty when no field shows.
    static std::string fieldToTap();
    // What takes a tap at the point, as a person names it ("a row of its list").
    static std::string describeTaker(gfx::Point screenPoint);
    // When what takes a tap at the point is a disabled control (a bar's item included), which
    // does nothing with a finger: it as a person names it ("button showing "已投递""); empty
    // otherwise.
    static std::string disabledTakerAt(gfx::Point screenPoint);
    // What leads out of the front-most screen, read from it, as a phrase naming the commands:
    // an alert's or action sheet's buttons, the first-run guide's way, a picture chooser's, else
    // the front-most of a page's link back, the navigation bar's back button (unless not
    // `withBack`) and a control showing 取消, 返回 or 关闭; else a shown page's links (or that it
    // has none), else the first four buttons a finger reaches on the front-most screen or overlay,
    // top to bottom (a tile that takes taps by its caption; a count drawn on one is no button).
    // Empty when the screen shows none.
    static std::string wayOut(bool withBack);
    // The rows of the front-most list a finger reaches, as a phrase naming the taps on the first
    // four top to bottom by their first text ("its rows lead on: `tap 活动专区` or …"); empty when
    // no such row shows.
    static std::string rowWays();
    // While an alert or action sheet shows, the phrase naming its buttons ("an alert shows:
    // `alert 确定`"), or, for an alert without buttons, its words and that it goes by itself;
    // empty when none shows.
    static std::string modalBox();
    // Whether an alert without buttons shows: one the client takes away itself.
    static bool buttonlessAlertShows();
    // Whether a touch at the point reaches the shown alert or action sheet itself.
    static bool onModalBox(gfx::Point screenPoint);
    // The front-most shown web page that shows `text` in its lines or links; nothing when none.
    static std::shared_ptr<ui::WebView> pageShowing(std::string_view text);
    // "`link A`, `link B`…" for the front-most shown page's links (at most `count`); empty when
    // no page shows or it has none.
    static std::string pageLinks(std::size_t count);

    // The first-run guide while it shows over the screen: full-screen pictures on a paging
    // scroll view, nothing to read. Its page from 0 and its count of pages.
    struct Guide {
        int page = 0;
        int pages = 0;
    };
    static std::optional<Guide> guide();
    // While a pop-up shows over its dimmed screen with a button that closes it (返回, 关闭 or
    // 取消), the phrase naming it; empty otherwise.
    static std::string popUpWayOut();
    // A picture shown alone over the whole screen on an opaque backdrop that a tap takes away (a
    // big avatar): where the tap goes. Nothing when none shows.
    static std::optional<gfx::Point> pictureViewer();

    static std::shared_ptr<ui::TableView> frontTableView();
    static std::shared_ptr<ui::ScrollView> frontScrollView();
    // The front-most scroll view under the point, as a finger put there would drag it: the
    // nearest one around the touched view that can move along `delta`, else the nearest.
    static std::shared_ptr<ui::ScrollView> scrollViewAt(gfx::Point screenPoint, gfx::Point delta);
    // The front-most shown picker wheels (a picker view or a date picker).
    static std::shared_ptr<ui::View> frontPicker();
    // The front-most scroll view that carries a pull-up footer (`footer`) or a pull-down
    // header: a list whose strip lies on an outer scroll view is pulled there.
    static std::shared_ptr<ui::ScrollView> frontPullableView(bool footer);
    // The scroll view's pull-up footer (`footer`) or pull-down header; nothing without one.
    static std::shared_ptr<ui::RefreshView> pullStrip(const ui::ScrollView& scrollView, bool footer);
    // Following the front window's controllers: presented, selected tab, navigation top.
    static std::shared_ptr<ui::NavigationController> frontNavigationController();
    // What `back` taps: the bar's back button, else the screen's own on the left of the bar when
    // it leads out of the screen (the client's back arrow, or a button that says it goes back or
    // closes); nothing while the bar or such a button does not show.
    static std::shared_ptr<ui::View> backControl(ui::NavigationController& navigation);
    // The names of the buttons the top screen put on its shown bar, left to right, enabled only.
    static std::vector<std::string> barButtons(ui::NavigationController& navigation);
    static std::shared_ptr<ui::TabBarController> tabBarController();

    // The whole screen at its scale, as PNG. False when it cannot be written.
    static bool writeScreenshot(const std::filesystem::path& path);
};
