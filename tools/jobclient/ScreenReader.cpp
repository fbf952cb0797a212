#include "tools/jobclient/ScreenReader.h"

#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace {

constexpr double kInvisibleAlpha = 0.01;

bool shows(const ui::View& view)
{
    return !view.isHidden() && view.alpha() >= kInvisibleAlpha;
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
    const bool hasArea = seen && seen->size.width > 0 && seen->size.height > 0;
    if (hasArea)
        out.push_back({ view.sharedView(), *seen });
    // A view without area still shows what it does not clip: a bar's back button is such a
    // view, its arrow and title drawn outside it.
    if (view.clipsToBounds() && !hasArea)
        return;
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

bool isInside(const ui::View& view, const ui::View& ancestor)
{
    for (auto current = view.superview(); current; current = current->superview()) {
        if (current.get() == &ancestor)
            return true;
    }
    return false;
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
    auto screen = ui::Screen::main().bounds();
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
    std::vector<std::string> result;
    for (const auto& shown : shownViews()) {
        auto text = shown.view->displayedText();
        if (text.empty())
            continue;
        auto parent = shown.view->superview();
        if (parent && parent->displayedText() == text)
            continue;
        result.push_back(std::move(text));
    }
    return result;
}

std::optional<ScreenReader::Shown> ScreenReader::findByText(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    auto views = shownViews();
    for (const auto& shown : views) {
        if (shown.view->displayedText() == text)
            return shown;
    }
    for (const auto& shown : views) {
        if (shown.view->displayedText().find(text) != std::string::npos)
            return shown;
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

std::shared_ptr<ui::ScrollView> ScreenReader::frontPullableView(bool footer)
{
    for (const auto& shown : shownViews()) {
        auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(shown.view);
        if (!scroll)
            continue;
        for (const auto& subview : scroll->subviews()) {
            const bool strip = footer ? dynamic_cast<ui::RefreshFooter*>(subview.get()) != nullptr
                                      : dynamic_cast<ui::RefreshHeader*>(subview.get()) != nullptr;
            if (strip)
                return scroll;
        }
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
    auto png = ui::Screen::main().snapshot().pngData();
    return png && fnd::FileManager::defaultManager().writeAtomically(path, *png);
}
