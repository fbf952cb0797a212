#include "tools/jobclient/ScreenReader.h"

#include "core/CommonBackBtn.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

constexpr double kInvisibleAlpha = 0.01;

bool shows(const ui::View& view)
{
    return !view.isHidden() && view.alpha() >= kInvisibleAlpha;
}

// The text drawn on the view itself. A page's title is drawn nowhere on it: a page is read by
// its lines.
std::string ownText(const ui::View& view)
{
    if (dynamic_cast<const ui::WebView*>(&view))
        return {};
    return view.displayedText();
}

// What an empty field shows in place of its text.
std::string placeholderShown(const ui::View& view)
{
    if (!view.displayedText().empty())
        return {};
    if (auto* field = dynamic_cast<const ui::TextField*>(&view))
        return field->placeholder();
    if (auto* bar = dynamic_cast<const ui::SearchBar*>(&view))
        return bar->placeholder();
    return {};
}

// What `texts` reads of the view itself: its own text, else an empty field's placeholder, else
// the label of a picture that takes no touch (a mark drawn as words) or of a button that shows
// only a picture, as a screen reader says them.
std::string readText(const ui::View& view)
{
    if (auto text = ownText(view); !text.empty())
        return text;
    if (auto text = placeholderShown(view); !text.empty())
        return text;
    auto* picture = dynamic_cast<const ui::ImageView*>(&view);
    if (picture && picture->image() && !picture->isUserInteractionEnabled())
        return picture->accessibilityLabel();
    if (auto* button = dynamic_cast<const ui::Button*>(&view); button && button->displayedText().empty())
        return button->accessibilityLabel();
    return {};
}

// Depth first in drawing order; `visible` is the part of the super view a person can see,
// in screen points.
void collect(ui::View& view, const gfx::Rect& visible, std::vector<ScreenReader::Shown>& out)
{
    if (!shows(view))
        return;
    auto rect = view.convertRectToView(view.bounds(), nullptr);
    if (auto window = view.window())
        rect = { rect.origin.x + window->frame().origin.x, rect.origin.y + window->frame().origin.y, rect.size.width,
                 rect.size.height };
    auto seen = rect.intersection(visible);
    if (!seen || seen->size.width <= 0 || seen->size.height <= 0) {
        // A view without a size of its own (a bar's back button) can still show what it holds.
        if (!view.clipsToBounds()) {
            for (const auto& subview : view.subviews())
                collect(*subview, visible, out);
        }
        return;
    }
    out.push_back({ view.sharedView(), *seen });
    const gfx::Rect& inner = view.clipsToBounds() ? *seen : visible;
    for (const auto& subview : view.subviews())
        collect(*subview, inner, out);
}

// A view a person cannot see through: opaque, with an opaque background or picture.
bool isOpaqueCover(const ui::View& view)
{
    if (view.alpha() < 1)
        return false;
    if (view.backgroundColor() && view.backgroundColor()->isOpaque())
        return true;
    auto* picture = dynamic_cast<const ui::ImageView*>(&view);
    return picture && picture->image() && picture->image()->isOpaque();
}

// A see-through veil as wide as the screen and at least half as high, with no text of its own:
// the dimming layer of a pop-up or an alert.
bool isDimmingLayer(const ui::View& view, const gfx::Rect& seen, const gfx::Rect& screen)
{
    if (!view.backgroundColor() || !view.displayedText().empty())
        return false;
    const double alpha = view.backgroundColor()->alpha * view.alpha();
    return alpha >= kInvisibleAlpha && alpha < 1 && seen.width() >= screen.width() - 1
        && seen.height() >= screen.height() / 2;
}

// Whether the view lies on a pop-up: it, or a view around it, is drawn right over a dimming
// layer beside it.
bool onPopUp(const ui::View& view, const gfx::Rect& screen)
{
    for (const ui::View* current = &view; current; current = current->superview().get()) {
        auto parent = current->superview();
        if (!parent)
            break;
        for (const auto& sibling : parent->subviews()) {
            if (sibling.get() == current)
                break;
            if (!shows(*sibling))
                continue;
            const auto seen = sibling->convertRectToView(sibling->bounds(), nullptr).intersection(screen);
            if (seen && isDimmingLayer(*sibling, *seen, screen))
                return true;
        }
    }
    return false;
}

bool isInside(const ui::View& view, const ui::View& ancestor)
{
    for (auto current = view.superview(); current; current = current->superview()) {
        if (current.get() == &ancestor)
            return true;
    }
    return false;
}

// The screen a view belongs to for reading: its window's direct subview (a root or presented
// controller's view), else the window.
const ui::View* screenOf(const ui::View& view)
{
    const ui::View* current = &view;
    for (auto parent = current->superview(); parent; parent = parent->superview()) {
        if (!parent->superview())
            return current;
        current = parent.get();
    }
    return current;
}

// The view that owns a tap landing on `hit`: the nearest control, cell, text input, picker
// wheel, tab bar item, text with links or view with a tap or press recognizer, from `hit`
// outwards.
std::shared_ptr<ui::View> tapOwner(const std::shared_ptr<ui::View>& hit)
{
    for (auto view = hit; view; view = view->superview()) {
        auto* each = view.get();
        if (dynamic_cast<ui::Control*>(each) || dynamic_cast<ui::TableViewCell*>(each)
            || dynamic_cast<ui::CollectionViewCell*>(each) || dynamic_cast<ui::TextInput*>(each)
            || dynamic_cast<ui::PickerView*>(each) || dynamic_cast<ui::DatePicker*>(each)
            || dynamic_cast<ui::TabBarButton*>(each) || dynamic_cast<ui::LinkLabel*>(each))
            return view;
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (recognizer->isEnabled()
                && (dynamic_cast<ui::TapGestureRecognizer*>(recognizer.get())
                    || dynamic_cast<ui::LongPressGestureRecognizer*>(recognizer.get())))
                return view;
        }
    }
    return nullptr;
}

std::shared_ptr<ui::View> hitAt(gfx::Point screenPoint)
{
    auto window = ui::Application::shared().windowAtPoint(screenPoint);
    if (!window)
        return nullptr;
    return window->hitTest(window->convertPointFromSuperview(screenPoint));
}

// 0: the text is the view's text, an empty field's placeholder or its label; 1: one of them
// holds it; 2: neither.
int matchLevel(const ui::View& view, std::string_view text)
{
    // A label speaks only for a view that shows no text (a follow button that shows "已关注" is
    // not "+关注").
    std::vector<std::string> names { ownText(view) };
    if (names.front().empty()) {
        names.push_back(view.accessibilityLabel());
        names.push_back(placeholderShown(view));
    }
    int level = 2;
    for (const auto& name : names) {
        if (name.empty())
            continue;
        if (name == text)
            return 0;
        if (name.find(text) != std::string::npos)
            level = 1;
    }
    return level;
}

// A rectangle of the view's own coordinates in screen points, and back.
gfx::Rect toScreen(const ui::View& view, const gfx::Rect& rect)
{
    auto inWindow = view.convertRectToView(rect, nullptr);
    if (auto window = view.window())
        inWindow.origin = { inWindow.x() + window->frame().x(), inWindow.y() + window->frame().y() };
    return inWindow;
}

gfx::Rect fromScreen(const ui::View& view, gfx::Rect rect)
{
    auto window = view.window();
    if (!window)
        return view.convertRectFromView(rect, nullptr);
    rect.origin = { rect.x() - window->frame().x(), rect.y() - window->frame().y() };
    return view.convertRectFromView(rect, window.get());
}

// The first view inside `view`, in drawing order, that matches `text` at `level` and is shown
// as far as its own and its super views' hidden flags and alpha go.
// The part of the view that shows what a person reads of it, in its own coordinates: a label's
// text where it is drawn (a heading's label may run past the screen's edge while its words show
// whole), else the whole view.
gfx::Rect drawnExtent(const ui::View& view)
{
    const auto bounds = view.bounds();
    auto* label = dynamic_cast<const ui::Label*>(&view);
    if (!label || label->text().empty())
        return bounds;
    const auto text = label->textSizeInWidth(bounds.width(), label->numberOfLines());
    const double width = std::min(text.width, bounds.width());
    const double height = std::min(text.height, bounds.height());
    double x = bounds.x();
    if (label->textAlignment() == gfx::TextAlignment::Center)
        x += (bounds.width() - width) / 2;
    else if (label->textAlignment() == gfx::TextAlignment::Right)
        x += bounds.width() - width;
    return { x, bounds.y() + (bounds.height() - height) / 2, width, height };
}

// The drawn extent with a button's picture where it is larger than the button and drawn past its
// edges (an answer's circle): what must lie clear of a panel for a person to see it whole.
gfx::Rect paintedExtent(const ui::View& view)
{
    if (auto* button = dynamic_cast<const ui::Button*>(&view); button && button->currentImage())
        return drawnExtent(view).unionWith(button->imageRect());
    return drawnExtent(view);
}

std::shared_ptr<ui::View> firstMatchInside(const ui::View& view, std::string_view text, int level)
{
    for (const auto& subview : view.subviews()) {
        if (!shows(*subview))
            continue;
        if (matchLevel(*subview, text) == level)
            return subview;
        if (auto found = firstMatchInside(*subview, text, level))
            return found;
    }
    return nullptr;
}

void collectPages(const ui::View& view, std::vector<ui::WebView*>& pages)
{
    for (const auto& subview : view.subviews()) {
        if (!shows(*subview))
            continue;
        if (auto* page = dynamic_cast<ui::WebView*>(subview.get()))
            pages.push_back(page);
        collectPages(*subview, pages);
    }
}

std::shared_ptr<ui::ViewController> frontController(std::shared_ptr<ui::ViewController> controller,
                                                    const std::function<bool(ui::ViewController&)>& stop)
{
    while (controller) {
        if (stop(*controller))
            return controller;
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
        } else if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
            controller = tabs->selectedViewController();
        } else if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
            controller = navigation->topViewController();
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

std::vector<ScreenReader::Shown> ScreenReader::shownViews()
{
    ui::Application::shared().layoutWindows();
    auto screen = ui::Screen::main().orientedBounds();
    std::vector<Shown> all;
    auto windows = ui::Application::shared().windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        std::vector<Shown> inWindow;
        collect(**window, screen, inWindow);
        all.insert(all.end(), inWindow.rbegin(), inWindow.rend());
    }
    // Front-most first: a view wholly behind an opaque view drawn after it (and not inside it)
    // cannot be seen.
    std::vector<Shown> seen;
    std::vector<const Shown*> covers;
    for (const auto& shown : all) {
        bool covered = std::any_of(covers.begin(), covers.end(), [&](const Shown* cover) {
            return cover->screenRect.contains(shown.screenRect) && !isInside(*cover->view, *shown.view);
        });
        if (covered)
            continue;
        seen.push_back(shown);
        if (isOpaqueCover(*shown.view))
            covers.push_back(&shown);
    }
    return seen;
}

std::vector<std::string> ScreenReader::texts()
{
    auto views = shownViews();
    // Screens keep their front-most-first order; inside one, the page is read as a person does.
    std::map<const ui::View*, std::size_t> screenRank;
    for (const auto& shown : views)
        screenRank.emplace(screenOf(*shown.view), screenRank.size());
    // A pop-up dims what lies under it, inside the same screen as often as not: what a dimming
    // layer covers is read after everything in front of it, so that the pop-up reads whole.
    std::map<const ui::View*, int> dimmedBy;
    const auto screen = ui::Screen::main().orientedBounds();
    std::vector<const Shown*> dims;
    for (const auto& shown : views) {
        int layers = 0;
        for (const Shown* dim : dims) {
            if (dim->screenRect.contains(shown.screenRect) && !isInside(*dim->view, *shown.view))
                ++layers;
        }
        dimmedBy[shown.view.get()] = layers;
        if (isDimmingLayer(*shown.view, shown.screenRect, screen))
            dims.push_back(&shown);
    }
    auto key = [&](const Shown& shown) {
        return std::make_tuple(dimmedBy[shown.view.get()], screenRank[screenOf(*shown.view)],
                               std::round(shown.screenRect.y()), std::round(shown.screenRect.x()));
    };
    std::stable_sort(views.begin(), views.end(), [&](const Shown& a, const Shown& b) { return key(a) < key(b); });

    std::set<const ui::View*> read;
    for (const auto& shown : views)
        read.insert(shown.view.get());
    std::vector<std::string> result;
    for (const auto& shown : views) {
        auto text = readText(*shown.view);
        // Said once, by the view read itself; a back button of no size of its own ("‹返回") is
        // read by its title.
        auto parent = shown.view->superview();
        if (!text.empty() && !(parent && read.contains(parent.get()) && readText(*parent) == text))
            result.push_back(std::move(text));
        auto* page = dynamic_cast<ui::WebView*>(shown.view.get());
        if (!page)
            continue;
        std::set<std::string> linkTexts;
        for (const auto& link : page->links())
            linkTexts.insert(link.text);
        std::set<std::string> marked;
        std::string pageText = page->pageText();
        for (std::size_t start = 0; start <= pageText.size();) {
            auto end = std::min(pageText.find('\n', start), pageText.size());
            auto line = pageText.substr(start, end - start);
            start = end + 1;
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
                line.pop_back();
            line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
            if (line.empty())
                continue;
            if (linkTexts.contains(line)) {
                marked.insert(line);
                result.push_back("[link] " + line);
            } else {
                result.push_back(line);
            }
        }
        for (const auto& link : linkTexts) {
            if (!link.empty() && !marked.contains(link))
                result.push_back("[link] " + link);
        }
    }
    return result;
}

ScreenReader::TapTarget ScreenReader::findTapTarget(std::string_view text)
{
    TapTarget found;
    if (text.empty())
        return found;
    auto views = shownViews();
    const auto screen = ui::Screen::main().orientedBounds();
    for (int level = 0; level < 2; ++level) {
        struct Candidate {
            Shown shown;
            std::shared_ptr<ui::View> owner;
        };
        std::vector<Candidate> takers;
        for (const auto& shown : views) {
            if (matchLevel(*shown.view, text) != level)
                continue;
            auto hit = hitAt(shown.screenRect.center());
            auto owner = tapOwner(hit);
            if (!owner)
                continue;
            // The tap must land on the view itself, inside it, on what holds it or, through a
            // text that takes no touch, on what lies under it (a label over its button).
            if (owner != shown.view && !owner->isDescendantOfView(shown.view.get())
                && !shown.view->isDescendantOfView(owner.get()) && ui::Driver::isDrawnOver(*hit, *shown.view))
                continue;
            bool known = std::any_of(takers.begin(), takers.end(), [&](const Candidate& c) { return c.owner == owner; });
            if (!known)
                takers.push_back({ shown, owner });
        }
        if (takers.empty())
            continue;
        // A pop-up over its dimmed screen is what a person has in front of them, though a bar
        // drawn after the screen lies over the veil's edge: its controls come first.
        std::stable_partition(takers.begin(), takers.end(), [&](const Candidate& c) { return onPopUp(*c.shown.view, screen); });
        const auto& first = takers.front();
        const bool firstOnPopUp = onPopUp(*first.shown.view, screen);
        for (const auto& other : takers) {
            if (other.owner->className() == first.owner->className() && screenOf(*other.owner) == screenOf(*first.owner)
                && onPopUp(*other.shown.view, screen) == firstOnPopUp)
                found.ambiguous.push_back(other.shown);
        }
        if (found.ambiguous.size() < 2) {
            found.ambiguous.clear();
            found.target = first.shown;
        }
        return found;
    }
    for (int level = 0; level < 2; ++level) {
        for (const auto& shown : views) {
            if (matchLevel(*shown.view, text) == level) {
                found.target = shown;
                return found;
            }
        }
    }
    return found;
}

namespace {

std::string firstText(const ui::View& view)
{
    if (!shows(view))
        return {};
    if (auto text = readText(view); !text.empty())
        return text;
    for (const auto& subview : view.subviews()) {
        if (auto text = firstText(*subview); !text.empty())
            return text;
    }
    return {};
}

// The view itself when it shows a picture, else the front-most picture shown inside it.
const ui::View* firstPicture(const ui::View& view)
{
    if (!shows(view))
        return nullptr;
    if (auto* picture = dynamic_cast<const ui::ImageView*>(&view); picture && picture->image())
        return picture;
    const auto& subviews = view.subviews();
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
        if (auto* found = firstPicture(**subview))
            return found;
    }
    return nullptr;
}

// "`tap X,Y`" at the point, in whole points.
std::string viewerTap(gfx::Point point)
{
    return "`tap " + std::to_string(std::lround(point.x)) + "," + std::to_string(std::lround(point.y)) + "`";
}

// A place on the screen in whole points: "X,Y (W×H)", its corner as `tap X,Y` takes a point.
std::string placeText(const gfx::Rect& rect)
{
    return std::to_string(std::lround(rect.x())) + "," + std::to_string(std::lround(rect.y())) + " ("
        + std::to_string(std::lround(rect.width())) + "×" + std::to_string(std::lround(rect.height())) + ")";
}

// What a person takes the view for.
std::string kindOf(const ui::View& view, const gfx::Rect& seen, const gfx::Rect& screen)
{
    if (dynamic_cast<const ui::WebView*>(&view))
        return "page";
    if (dynamic_cast<const ui::AlertView*>(&view))
        return "alert";
    if (dynamic_cast<const ui::ActionSheet*>(&view))
        return "action sheet";
    if (auto* picture = dynamic_cast<const ui::ImageView*>(&view); picture && picture->image())
        return "picture";
    if (dynamic_cast<const ui::TableView*>(&view))
        return "list";
    if (dynamic_cast<const ui::ScrollView*>(&view))
        return "scroll view";
    if (dynamic_cast<const ui::TextInput*>(&view))
        return "text field";
    if (dynamic_cast<const ui::Control*>(&view))
        return "control";
    if (isDimmingLayer(view, seen, screen))
        return "see-through veil";
    if (auto colour = view.backgroundColor(); colour && colour->alpha * view.alpha() >= kInvisibleAlpha)
        return colour->isOpaque() && view.alpha() >= 1 ? "panel" : "see-through panel";
    return "view";
}

// The button that closes a panel: one named 关闭, 取消 or 返回 inside it or laid over it (a
// panel's parts may be views beside it), that a finger reaches. Its name; empty when none.
std::string closerOf(const ui::View& panel)
{
    const auto named = [](const ui::View& view) {
        if (!dynamic_cast<const ui::Control*>(&view) || !shows(view))
            return std::string();
        const auto name = ownText(view).empty() ? view.accessibilityLabel() : ownText(view);
        return (name == "关闭" || name == "取消" || name == "返回") && ui::Driver::landingOn(view).point ? name : std::string();
    };
    std::vector<const ui::View*> inside { &panel };
    for (std::size_t next = 0; next < inside.size(); ++next) {
        if (auto name = named(*inside[next]); !name.empty())
            return name;
        for (const auto& subview : inside[next]->subviews())
            inside.push_back(subview.get());
    }
    auto parent = panel.superview();
    if (!parent)
        return {};
    bool after = false;
    for (const auto& sibling : parent->subviews()) {
        if (sibling.get() == &panel) {
            after = true;
            continue;
        }
        if (after && panel.frame().contains(sibling->frame()))
            if (auto name = named(*sibling); !name.empty())
                return name;
    }
    return {};
}

// Whether the view is drawn as something a person sees over what lies under it: a background,
// a picture or a control; a dimming layer (an alert's, a pop-up's) is no part of a screen.
bool drawnOver(const ui::View& view, const gfx::Rect& seen, const gfx::Rect& screen)
{
    if (isDimmingLayer(view, seen, screen))
        return false;
    if (auto colour = view.backgroundColor(); colour && colour->alpha * view.alpha() >= kInvisibleAlpha)
        return true;
    auto* picture = dynamic_cast<const ui::ImageView*>(&view);
    return (picture && picture->image()) || dynamic_cast<const ui::Control*>(&view);
}

// A button a finger reaches itself, not what lies under it (a count drawn on a tile that takes
// no touch of its own is no button).
bool reachedItself(const ui::View& view)
{
    const auto landing = ui::Driver::landingOn(view);
    return landing.point && tapOwner(hitAt(*landing.point)).get() == &view;
}

// What names a view that takes taps through a recognizer (a grid's tile): the first label on it
// that is no control's (a count on its picture is not its name).
std::string captionOf(const ui::View& view)
{
    for (const auto& subview : view.subviews()) {
        if (!shows(*subview) || dynamic_cast<const ui::Control*>(subview.get()))
            continue;
        if (auto* label = dynamic_cast<const ui::Label*>(subview.get()); label && !label->text().empty())
            return label->text();
        if (auto text = captionOf(*subview); !text.empty())
            return text;
    }
    return {};
}

// The link that leads back out of the page: one named only for it first (a page may also link
// to a page "返回求职指导" that has no way back of its own), else one that says it goes back.
std::optional<std::string> linkBack(const ui::WebView& page)
{
    const auto links = page.links();
    for (const char* word : { "返回", "关闭", "取消" }) {
        for (const auto& link : links) {
            if (link.text == word)
                return link.text;
        }
    }
    for (const auto& link : links) {
        if (link.text.find("返回") != std::string::npos)
            return link.text;
    }
    return std::nullopt;
}

} // namespace

bool ScreenReader::takesTapAt(gfx::Point screenPoint)
{
    return tapOwner(hitAt(screenPoint)) != nullptr;
}

bool ScreenReader::isCaptionOf(const ui::View& caption, const std::shared_ptr<ui::View>& hit)
{
    if (tapOwner(std::const_pointer_cast<ui::View>(caption.sharedView())))
        return false;
    auto owner = tapOwner(hit);
    if (!owner || !dynamic_cast<ui::Control*>(owner.get()))
        return false;
    return owner->superview() && owner->superview() == caption.superview();
}

std::string ScreenReader::describeCover(const ui::View& cover, const ui::View& covered)
{
    // Out to the view beside the covered one's branch; in another window (an alert's), out to
    // what lies on that window.
    const ui::View* outer = &cover;
    for (auto parent = outer->superview(); parent && parent->superview() && !covered.isDescendantOfView(parent.get());
         parent = outer->superview())
        outer = parent.get();
    // The text nearest the touch: the hit view's own, else the first of each wider view.
    std::string text;
    for (const ui::View* view = &cover; view && text.empty(); view = view == outer ? nullptr : view->superview().get())
        text = firstText(*view);
    // A see-through panel carries its words on views laid over it (a title beside it, not in it).
    if (text.empty() && outer->superview()) {
        const auto area = outer->frame();
        bool after = false;
        for (const auto& sibling : outer->superview()->subviews()) {
            if (sibling.get() == outer) {
                after = true;
                continue;
            }
            if (after && text.empty() && area.contains(sibling->frame()))
                text = firstText(*sibling);
        }
    }
    const auto screen = ui::Screen::main().orientedBounds();
    const auto whole = toScreen(*outer, outer->bounds());
    const auto seen = whole.intersection(screen).value_or(whole);
    const auto kind = kindOf(*outer, seen, screen);
    std::string name = "a " + kind + " at " + placeText(seen);
    // A cover that takes a tap of its own (a coach mark's veil) is how it goes away.
    std::string ownTap;
    if (outer != &covered && !covered.isDescendantOfView(outer)) {
        const auto centre = seen.center();
        auto owner = tapOwner(hitAt(centre));
        if (owner && (owner.get() == outer || owner->isDescendantOfView(outer)) && !dynamic_cast<ui::Control*>(owner.get()))
            ownTap = "; it takes a tap itself: `tap " + std::to_string(std::lround(centre.x)) + ","
                + std::to_string(std::lround(centre.y)) + "`" + (kind == "see-through veil" ? " (a veil that takes a tap closes with it)" : "");
    }
    // A panel closed by its own button is left that way.
    if (ownTap.empty()) {
        if (auto closer = closerOf(*outer); !closer.empty())
            ownTap = "; `tap " + closer + "` closes it";
    }
    if (!text.empty())
        return name + " showing \"" + text + "\"" + ownTap;
    // Words drawn in a picture (a coach mark) are nothing `texts` can read: where the picture
    // lies is what a person can go by.
    if (auto picture = firstPicture(*outer); picture && picture != outer)
        name += " holding a picture at " + placeText(toScreen(*picture, picture->bounds()));
    return name + " (`texts` reads nothing of it)" + ownTap;
}

std::string ScreenReader::describeTaker(gfx::Point screenPoint)
{
    auto owner = tapOwner(hitAt(screenPoint));
    if (!owner)
        return "nothing that takes a touch";
    if (dynamic_cast<ui::TableViewCell*>(owner.get()) || dynamic_cast<ui::CollectionViewCell*>(owner.get()))
        return "a row of its list";
    if (dynamic_cast<ui::Control*>(owner.get()))
        return "a control";
    return "a view that takes taps";
}

std::string ScreenReader::disabledTakerAt(gfx::Point screenPoint)
{
    auto owner = tapOwner(hitAt(screenPoint));
    auto* control = dynamic_cast<ui::Control*>(owner.get());
    if (!control || control->isEnabled())
        return "";
    const auto name = ownText(*control).empty() ? control->accessibilityLabel() : ownText(*control);
    const std::string kind = dynamic_cast<ui::Button*>(control) ? "button" : "control";
    return name.empty() ? kind : kind + " showing \"" + name + "\"";
}

std::string ScreenReader::modalBox()
{
    auto& application = ui::Application::shared();
    // The cancel button alone when there is one: it only closes the box.
    const auto buttonsOf = [](const auto& box) {
        std::string listed;
        for (int index = 0; index < box.numberOfButtons(); ++index) {
            if (box.cancelButtonIndex() >= 0 && index != box.cancelButtonIndex())
                continue;
            listed += std::string(listed.empty() ? "" : " or ") + "`alert " + box.buttonTitleAtIndex(index) + "`";
        }
        return listed;
    };
    const auto& alerts = application.alerts();
    for (auto alert = alerts.rbegin(); alert != alerts.rend(); ++alert) {
        if (!(*alert)->isVisible())
            continue;
        if ((*alert)->numberOfButtons() > 0)
            return "an alert shows: " + buttonsOf(**alert);
        // A note the client takes away itself after a while: nothing but time leads out of it.
        const auto& words = (*alert)->message().empty() ? (*alert)->title() : (*alert)->message();
        return "an alert without buttons shows \"" + words + "\"; it goes by itself (`wait idle` waits for it)";
    }
    const auto& sheets = application.actionSheets();
    for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet) {
        if ((*sheet)->isVisible() && (*sheet)->numberOfButtons() > 0)
            return "an action sheet shows: " + buttonsOf(**sheet);
    }
    return {};
}

bool ScreenReader::buttonlessAlertShows()
{
    const auto& alerts = ui::Application::shared().alerts();
    return std::any_of(alerts.begin(), alerts.end(), [](const auto& alert) {
        return alert->isVisible() && alert->numberOfButtons() == 0;
    });
}

bool ScreenReader::onModalBox(gfx::Point screenPoint)
{
    for (auto view = hitAt(screenPoint); view; view = view->superview()) {
        if (dynamic_cast<ui::AlertView*>(view.get()) || dynamic_cast<ui::ActionSheet*>(view.get()))
            return true;
    }
    return false;
}

std::shared_ptr<ui::WebView> ScreenReader::pageShowing(std::string_view text)
{
    if (text.empty())
        return nullptr;
    for (const auto& shown : shownViews()) {
        auto page = std::dynamic_pointer_cast<ui::WebView>(shown.view);
        if (!page)
            continue;
        if (page->pageText().find(text) != std::string::npos)
            return page;
        for (const auto& link : page->links()) {
            if (link.text.find(text) != std::string::npos)
                return page;
        }
    }
    return nullptr;
}

std::string ScreenReader::pageLinks(std::size_t count)
{
    for (const auto& shown : shownViews()) {
        auto* page = dynamic_cast<ui::WebView*>(shown.view.get());
        if (!page)
            continue;
        std::string listed;
        std::set<std::string> named;
        for (const auto& link : page->links()) {
            if (link.text.empty() || !named.insert(link.text).second)
                continue;
            if (named.size() > count) {
                listed += "…";
                break;
            }
            listed += std::string(listed.empty() ? "" : ", ") + "`link " + link.text + "`";
        }
        return listed;
    }
    return {};
}

std::string ScreenReader::wayOut(bool withBack)
{
    // An alert lies in front of everything, the first-run guide included.
    if (auto box = modalBox(); !box.empty())
        return box;
    if (auto shown = guide()) {
        return shown->page + 1 < shown->pages
            ? "the first-run guide shows: `swipe left` to its last page, then `tap 160,300`"
            : "the first-run guide shows: `tap 160,300` closes it";
    }
    if (ui::ImagePickerController::visiblePicker())
        return "a picture chooser shows: `pick FILE` or `pick cancel`";
    if (auto viewer = pictureViewer())
        return "a picture shows alone over the whole screen: " + viewerTap(*viewer) + " closes it";

    // The bar's back button, where a finger reaches it (the screen's own on the left of the bar
    // is what `back` taps when the bar has none).
    std::shared_ptr<ui::View> bar;
    bool backReached = false;
    if (auto navigation = frontNavigationController(); withBack && navigation) {
        bar = navigation->navigationBar();
        auto back = backControl(*navigation);
        backReached = back && ui::Driver::landingOn(*back).point.has_value();
    }
    // Else the front-most of: a page's link back, the bar's back button, a control that closes.
    bool pageShows = false;
    // Failing those, the buttons a finger reaches on the front-most screen or overlay: a screen
    // whose only ways on are its buttons (a panel asking to bind an account) is left by one.
    std::vector<std::pair<gfx::Rect, std::string>> buttons;
    const ui::View* buttonsScreen = nullptr;
    const auto addWay = [&](const Shown& shown, const std::string& name) {
        if (!buttonsScreen)
            buttonsScreen = screenOf(*shown.view);
        const std::string way = "`tap " + name + "`";
        const bool known = std::any_of(buttons.begin(), buttons.end(), [&](const auto& each) { return each.second == way; });
        if (screenOf(*shown.view) == buttonsScreen && !known)
            buttons.emplace_back(shown.screenRect, way);
    };
    for (const auto& shown : shownViews()) {
        auto& view = *shown.view;
        if (auto* page = dynamic_cast<ui::WebView*>(&view)) {
            if (auto link = linkBack(*page))
                return "the page's own way out: `link " + *link + "`";
            pageShows = true;
            continue;
        }
        if (backReached && (shown.view == bar || view.isDescendantOfView(bar.get())))
            return "`back` leads out of this screen";
        if (!dynamic_cast<ui::Control*>(&view)) {
            // A tile that takes taps by a recognizer leads on by its caption (a home grid's item).
            const bool tile = std::any_of(view.gestureRecognizers().begin(), view.gestureRecognizers().end(), [](const auto& each) {
                return each->isEnabled() && dynamic_cast<ui::TapGestureRecognizer*>(each.get());
            });
            const auto caption = tile ? captionOf(view) : std::string();
            if (!caption.empty() && reachedItself(view) && !(bar && view.isDescendantOfView(bar.get())))
                addWay(shown, caption);
            continue;
        }
        const bool isButton = dynamic_cast<ui::Button*>(&view) != nullptr && !(bar && view.isDescendantOfView(bar.get()));
        const auto name = ownText(view).empty() ? view.accessibilityLabel() : ownText(view);
        if (name.empty() || !ui::Driver::landingOn(view).point)
            continue;
        if (name == "取消" || name == "返回" || name == "关闭")
            return "`tap " + name + "` leads out of this screen";
        // A count drawn on what takes the touch (a badge that takes none) leads nowhere itself.
        if (isButton && reachedItself(view))
            addWay(shown, name);
    }
    std::stable_sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
        return std::make_pair(std::round(a.first.y()), a.first.x()) < std::make_pair(std::round(b.first.y()), b.first.x());
    });
    if (pageShows) {
        const auto links = pageLinks(6);
        return links.empty() ? "a page shows that has no links" : "a page shows; its links lead on: " + links;
    }
    if (buttons.empty())
        return "";
    // The first four as a person reads them, top to bottom and left to right.
    if (buttons.size() > 4)
        buttons.resize(4);
    std::string listed;
    for (const auto& [place, way] : buttons)
        listed += std::string(listed.empty() ? "" : " or ") + way;
    return "its buttons lead on: " + listed;
}

std::string ScreenReader::rowWays()
{
    std::vector<std::pair<gfx::Rect, std::string>> rows;
    const ui::View* rowsScreen = nullptr;
    for (const auto& shown : shownViews()) {
        auto& view = *shown.view;
        if (!dynamic_cast<ui::TableViewCell*>(&view) && !dynamic_cast<ui::CollectionViewCell*>(&view))
            continue;
        if (rowsScreen && screenOf(view) != rowsScreen)
            continue;
        const auto name = firstText(view);
        if (name.empty() || !reachedItself(view))
            continue;
        rowsScreen = screenOf(view);
        rows.emplace_back(shown.screenRect, "`tap " + name + "`");
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::make_pair(std::round(a.first.y()), a.first.x()) < std::make_pair(std::round(b.first.y()), b.first.x());
    });
    std::string listed;
    for (std::size_t index = 0; index < rows.size() && index < 4; ++index)
        listed += std::string(index == 0 ? "" : " or ") + rows[index].second;
    return listed.empty() ? "" : "its rows lead on: " + listed;
}

std::string ScreenReader::popUpWayOut()
{
    const auto screen = ui::Screen::main().orientedBounds();
    for (const auto& shown : shownViews()) {
        auto& view = *shown.view;
        if (!dynamic_cast<ui::Control*>(&view) || !onPopUp(view, screen))
            continue;
        const auto name = ownText(view).empty() ? view.accessibilityLabel() : ownText(view);
        if ((name == "返回" || name == "关闭" || name == "取消") && ui::Driver::landingOn(view).point)
            return "a pop-up shows over the screen: `tap " + name + "` closes it";
    }
    return {};
}

std::string ScreenReader::panelAt(gfx::Point screenPoint)
{
    const auto screen = ui::Screen::main().orientedBounds();
    for (auto view = hitAt(screenPoint); view && view->superview(); view = view->superview()) {
        const auto seen = toScreen(*view, view->bounds());
        // A screen's own view holds every button of the screen: only a panel laid on it counts.
        if (seen.width() >= screen.width() - 1 && seen.height() >= screen.height() / 2)
            break;
        if (drawnOver(*view, seen, screen) && !closerOf(*view).empty())
            return describeCover(*view, *view);
    }
    return {};
}

std::optional<ScreenReader::Shown> ScreenReader::coverOutside(const ui::View& target, const ui::View& list)
{
    const auto screen = ui::Screen::main().orientedBounds();
    const auto whole = toScreen(target, paintedExtent(target));
    for (const auto& shown : shownViews()) {
        auto& view = *shown.view;
        // Front-most first: what comes after the list lies under it.
        if (&view == &target || &view == &list)
            return std::nullopt;
        if (view.isDescendantOfView(&list) || list.isDescendantOfView(&view) || !drawnOver(view, shown.screenRect, screen))
            continue;
        // Touching edges and rounding cover nothing.
        if (auto over = shown.screenRect.intersection(whole); over && over->width() >= 0.5 && over->height() >= 0.5)
            return shown;
    }
    return std::nullopt;
}

std::optional<gfx::Rect> ScreenReader::clearPart(const ui::ScrollView& scrollView)
{
    const auto screen = ui::Screen::main().orientedBounds();
    const auto views = shownViews();
    const auto list = std::find_if(views.begin(), views.end(), [&](const Shown& shown) { return shown.view.get() == &scrollView; });
    if (list == views.end())
        return std::nullopt;
    const auto seen = list->screenRect;
    double top = seen.minY();
    double foot = seen.maxY();
    for (auto front = views.begin(); front != list; ++front) {
        auto& view = *front->view;
        if (view.isDescendantOfView(&scrollView) || scrollView.isDescendantOfView(&view)
            || !drawnOver(view, front->screenRect, screen))
            continue;
        // A panel across the list's top or foot takes that part away; a button over it leaves the
        // rows beside it in sight.
        auto over = front->screenRect.intersection(seen);
        if (!over || over->height() < 0.5 || over->width() < seen.width() / 2)
            continue;
        if (over->midY() >= seen.midY())
            foot = std::min(foot, over->minY());
        else
            top = std::max(top, over->maxY());
    }
    if (foot - top < 1)
        return std::nullopt;
    return fromScreen(scrollView, { seen.minX(), top, seen.width(), foot - top });
}

std::vector<std::string> ScreenReader::modalButtons()
{
    auto& application = ui::Application::shared();
    const auto titlesOf = [](const auto& box) {
        std::vector<std::string> titles;
        for (int index = 0; index < box.numberOfButtons(); ++index)
            titles.push_back(box.buttonTitleAtIndex(index));
        return titles;
    };
    const auto& alerts = application.alerts();
    for (auto alert = alerts.rbegin(); alert != alerts.rend(); ++alert) {
        if ((*alert)->isVisible())
            return titlesOf(**alert);
    }
    const auto& sheets = application.actionSheets();
    for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet) {
        if ((*sheet)->isVisible())
            return titlesOf(**sheet);
    }
    return {};
}

std::vector<std::string> ScreenReader::unchosenChoices(const ui::View& button)
{
    auto parent = button.superview();
    if (!parent)
        return {};
    // A choice shows a mark of its own when chosen: a picture set for the selected state alone.
    const auto marked = [](const ui::Button& choice) {
        const auto chosen = choice.imageForState(ui::ControlState::Selected);
        const auto plain = choice.imageForState(ui::ControlState::Normal);
        return chosen && (!plain || &chosen->pixels() != &plain->pixels());
    };
    std::vector<std::string> choices;
    for (const auto& sibling : parent->subviews()) {
        auto* choice = dynamic_cast<const ui::Button*>(sibling.get());
        if (!choice || choice == &button || !shows(*choice) || !marked(*choice))
            continue;
        if (choice->isSelected())
            return {};
        choices.push_back(ownText(*choice));
    }
    return choices;
}

std::string ScreenReader::headingBeside(const ui::View& view)
{
    auto parent = view.superview();
    if (!parent)
        return {};
    for (const auto& sibling : parent->subviews()) {
        if (auto* label = dynamic_cast<const ui::Label*>(sibling.get()); label && shows(*label) && !label->text().empty())
            return label->text();
    }
    return {};
}

std::string ScreenReader::fieldToTap()
{
    for (const auto& shown : shownViews()) {
        if (!dynamic_cast<const ui::TextInput*>(shown.view.get()) || !shown.view->isUserInteractionEnabled())
            continue;
        if (auto text = readText(*shown.view); !text.empty())
            return text;
        const auto centre = shown.screenRect.center();
        return std::to_string(std::lround(centre.x)) + "," + std::to_string(std::lround(centre.y));
    }
    return {};
}

std::optional<gfx::Point> ScreenReader::pictureViewer()
{
    auto window = ui::Application::shared().firstWindow();
    if (!window || window->subviews().empty())
        return std::nullopt;
    const auto& backdrop = window->subviews().back();
    const auto root = window->rootViewController();
    const auto screen = ui::Screen::main().bounds();
    if ((root && root->isViewLoaded() && backdrop == root->view()) || !shows(*backdrop) || !isOpaqueCover(*backdrop)
        || backdrop->frame().width() < screen.width() - 1 || backdrop->frame().height() < screen.height() - 1)
        return std::nullopt;
    const bool takesTap = std::any_of(backdrop->gestureRecognizers().begin(), backdrop->gestureRecognizers().end(),
                                      [](const auto& recognizer) {
                                          return recognizer->isEnabled()
                                              && dynamic_cast<ui::TapGestureRecognizer*>(recognizer.get());
                                      });
    if (!takesTap || !firstText(*backdrop).empty() || !firstPicture(*backdrop))
        return std::nullopt;
    return toScreen(*backdrop, backdrop->bounds()).center();
}

std::optional<ScreenReader::Guide> ScreenReader::guide()
{
    auto window = ui::Application::shared().firstWindow();
    if (!window || window->subviews().empty())
        return std::nullopt;
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(window->subviews().back());
    const auto screen = ui::Screen::main().bounds();
    if (!scroll || !shows(*scroll) || !scroll->isPagingEnabled() || scroll->bounds().width() < screen.width() - 1
        || scroll->bounds().height() < screen.height() - 1)
        return std::nullopt;
    int pages = 0;
    for (const auto& subview : scroll->subviews()) {
        auto* picture = dynamic_cast<const ui::ImageView*>(subview.get());
        if (!picture)
            continue;
        if (!firstText(*picture).empty())
            return std::nullopt;
        ++pages;
    }
    if (pages < 2)
        return std::nullopt;
    const double width = std::max(1.0, scroll->bounds().width());
    return Guide { static_cast<int>(std::lround(scroll->contentOffset().x / width)), pages };
}

std::optional<ScreenReader::Shown> ScreenReader::findByText(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    auto views = shownViews();
    for (const auto& shown : views) {
        if (ownText(*shown.view) == text)
            return shown;
    }
    for (const auto& shown : views) {
        if (ownText(*shown.view).find(text) != std::string::npos)
            return shown;
    }
    return std::nullopt;
}

std::optional<ScreenReader::Shown> ScreenReader::findWhole(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto views = shownViews();
    // A whole match before a part, as a tap chooses: "1 是" is not "11 是".
    for (int level = 0; level < 2; ++level) {
        for (const auto& shown : views) {
            if (matchLevel(*shown.view, text) != level)
                continue;
            const auto whole = toScreen(*shown.view, drawnExtent(*shown.view));
            const auto seen = whole.intersection(shown.screenRect);
            // The seen part and the whole may differ by rounding.
            if (seen && seen->width() >= whole.width() - 0.5 && seen->height() >= whole.height() - 0.5)
                return shown;
        }
    }
    return std::nullopt;
}

bool ScreenReader::showsWhole(std::string_view text)
{
    if (findWhole(text))
        return true;
    if (text.empty())
        return false;
    for (const auto& shown : shownViews()) {
        auto* page = dynamic_cast<ui::WebView*>(shown.view.get());
        if (!page)
            continue;
        const auto box = page->textBox(text);
        if (!box)
            continue;
        const auto line = toScreen(*page->scrollView(), *box);
        // The seen part and the line may differ by rounding.
        const gfx::Rect seen = shown.screenRect.insetBy(-0.5, -0.5);
        if (seen.contains(line))
            return true;
    }
    return false;
}

std::optional<gfx::Rect> ScreenReader::placeInContent(ui::ScrollView& scrollView, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    for (int level = 0; level < 2; ++level) {
        if (auto view = firstMatchInside(scrollView, text, level))
            return view->convertRectToView(paintedExtent(*view), &scrollView);
    }
    std::vector<ui::WebView*> pages;
    if (auto* page = dynamic_cast<ui::WebView*>(scrollView.superview().get()); page && page->scrollView().get() == &scrollView)
        pages.push_back(page);
    collectPages(scrollView, pages);
    for (auto* page : pages) {
        if (auto box = page->textBox(text))
            return page->scrollView()->convertRectToView(*box, &scrollView);
    }
    return std::nullopt;
}

std::optional<gfx::Rect> ScreenReader::seenPart(const ui::ScrollView& scrollView)
{
    for (const auto& shown : shownViews()) {
        if (shown.view.get() == &scrollView)
            return fromScreen(scrollView, shown.screenRect);
    }
    return std::nullopt;
}

std::optional<ScreenReader::Shown> ScreenReader::findByTag(int tag)
{
    for (const auto& shown : shownViews()) {
        if (shown.view->tag() == tag)
            return shown;
    }
    return std::nullopt;
}

std::shared_ptr<ui::TableView> ScreenReader::frontTableView()
{
    for (const auto& shown : shownViews()) {
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(shown.view))
            return table;
    }
    return nullptr;
}

std::shared_ptr<ui::ScrollView> ScreenReader::frontScrollView()
{
    for (const auto& shown : shownViews()) {
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(shown.view))
            return scroll;
    }
    return nullptr;
}

std::shared_ptr<ui::ScrollView> ScreenReader::scrollViewAt(gfx::Point screenPoint, gfx::Point delta)
{
    std::shared_ptr<ui::ScrollView> nearest;
    for (auto view = hitAt(screenPoint); view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view);
        if (!scroll || !scroll->isScrollEnabled())
            continue;
        if (!nearest)
            nearest = scroll;
        const auto low = scroll->minimumContentOffset();
        const auto high = scroll->maximumContentOffset();
        const bool movesX = delta.x == 0 || high.x > low.x;
        const bool movesY = delta.y == 0 || high.y > low.y;
        if (movesX && movesY)
            return scroll;
    }
    return nearest;
}

std::shared_ptr<ui::View> ScreenReader::frontPicker()
{
    for (const auto& shown : shownViews()) {
        if (dynamic_cast<ui::PickerView*>(shown.view.get()) || dynamic_cast<ui::DatePicker*>(shown.view.get()))
            return shown.view;
    }
    return nullptr;
}

std::shared_ptr<ui::ScrollView> ScreenReader::frontPullableView(bool footer)
{
    for (const auto& shown : shownViews()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(shown.view);
        if (scroll && pullStrip(*scroll, footer))
            return scroll;
    }
    return nullptr;
}

std::shared_ptr<ui::RefreshView> ScreenReader::pullStrip(const ui::ScrollView& scrollView, bool footer)
{
    for (const auto& subview : scrollView.subviews()) {
        const bool strip = footer ? dynamic_cast<ui::RefreshFooter*>(subview.get()) != nullptr
                                  : dynamic_cast<ui::RefreshHeader*>(subview.get()) != nullptr;
        if (strip)
            return std::static_pointer_cast<ui::RefreshView>(subview);
    }
    return nullptr;
}

std::shared_ptr<ui::NavigationController> ScreenReader::frontNavigationController()
{
    auto windows = ui::Application::shared().windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!shows(**window))
            continue;
        std::shared_ptr<ui::NavigationController> found;
        frontController((*window)->rootViewController(), [&](ui::ViewController& controller) {
            if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller.shared_from_this()))
                found = navigation;
            return false;
        });
        if (found)
            return found;
    }
    return nullptr;
}

namespace {

// The name a person reads on a bar's button: its text, else its label.
std::string barButtonName(const ui::BarButtonItem& item, const ui::View& view)
{
    if (auto text = ownText(view); !text.empty())
        return text;
    if (item.title() && !item.title()->empty())
        return *item.title();
    return view.accessibilityLabel();
}

// Whether a button a screen put on the left of its bar leads out of the screen: the client's back
// arrow (titled with the screen it leads to), or a button that says it goes back or closes. A
// button that works on the screen itself (全选 over a list) is none, though it stands there.
bool leadsBack(const ui::BarButtonItem& item, const ui::View& view)
{
    if (dynamic_cast<const CommonBackBtn*>(&view))
        return true;
    const auto name = barButtonName(item, view);
    for (const char* word : { "‹", "<", "返回", "关闭", "取消" }) {
        if (name.starts_with(word))
            return true;
    }
    return false;
}

} // namespace

std::shared_ptr<ui::View> ScreenReader::backControl(ui::NavigationController& navigation)
{
    if (navigation.isNavigationBarHidden() || !ui::ViewQuery::isVisibleOnScreen(*navigation.navigationBar()))
        return nullptr;
    if (auto button = navigation.navigationBar()->backButton())
        return button;
    // Screens put their own back button on the left of the bar.
    auto top = navigation.topViewController();
    auto item = top ? top->navigationItem().leftBarButtonItem() : nullptr;
    auto view = item ? navigation.navigationBar()->viewForItem(*item) : nullptr;
    return view && leadsBack(*item, *view) && ui::ViewQuery::isVisibleOnScreen(*view) ? view : nullptr;
}

std::vector<std::string> ScreenReader::barButtons(ui::NavigationController& navigation)
{
    std::vector<std::string> names;
    auto top = navigation.topViewController();
    if (!top || navigation.isNavigationBarHidden() || !ui::ViewQuery::isVisibleOnScreen(*navigation.navigationBar()))
        return names;
    auto& item = top->navigationItem();
    for (const auto* side : { &item.leftBarButtonItems(), &item.rightBarButtonItems() }) {
        for (const auto& each : *side) {
            auto view = each ? navigation.navigationBar()->viewForItem(*each) : nullptr;
            if (!view || !each->isEnabled() || !ui::ViewQuery::isVisibleOnScreen(*view))
                continue;
            if (auto name = barButtonName(*each, *view); !name.empty())
                names.push_back(std::move(name));
        }
    }
    return names;
}

std::shared_ptr<ui::TabBarController> ScreenReader::tabBarController()
{
    auto windows = ui::Application::shared().windows();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!shows(**window))
            continue;
        auto found = frontController((*window)->rootViewController(), [](ui::ViewController& controller) {
            return dynamic_cast<ui::TabBarController*>(&controller) != nullptr;
        });
        if (found)
            return std::static_pointer_cast<ui::TabBarController>(found);
    }
    return nullptr;
}

bool ScreenReader::writeScreenshot(const std::filesystem::path& path)
{
    // Still replaced whole, but never flushed to the disk: a screenshot is no store that must
    // survive a power cut.
    const auto* png = ui::Screen::main().snapshotPng();
    return png && fnd::FileManager::defaultManager().writeAtomically(path, *png, fnd::FileManager::Flush::Never);
}
