/*
 * Searches view trees and prints them as text by walking them from the root down. The searches
 * here go through visit, which hands a view to a callback before its subviews, so matches gather
 * in drawing order, back to front. The printed description has its own walk, describeInto. Both
 * walks ask shows whether a view can be seen and drop the whole subtree when it cannot, though a
 * search may be told to include hidden views.
 */
#include "platform/ui/ViewQuery.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <sstream>

namespace ui {

namespace {

// Judges the view by its own state alone. Super views are covered by the callers: the walks stop
// at a hidden view, and isVisibleOnScreen climbs the chain.
bool shows(const View& view)
{
    return !view.isHidden() && view.alpha() >= 0.01;
}

std::string number(double value)
{
    // Whole values skip the stream, whose six significant digits would turn 1234567 into
    // 1.23457e+06; 12.345678 does go through it and prints as 12.3457.
    if (std::abs(value - std::round(value)) < 1e-9)
        return std::to_string(static_cast<long long>(std::llround(value)));
    std::ostringstream out;
    out.precision(6);
    out << value;
    return out.str();
}

bool matches(const View& view, std::string_view text, bool containing)
{
    const std::string shown = view.displayedText();
    // An empty text matches nothing in either mode, so views without text are not returned for it.
    if (containing)
        return !text.empty() && fnd::contains(shown, text);
    return !shown.empty() && shown == text;
}

void describeInto(View& view, int depth, std::string& out)
{
    if (!shows(view))
        return;
    const gfx::Rect frame = view.frame();
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += view.className();
    out += " (" + number(frame.x()) + ", " + number(frame.y()) + ", " + number(frame.width()) + ", "
        + number(frame.height()) + ")";
    if (view.tag() != 0)
        out += " tag=" + std::to_string(view.tag());
    const std::string text = view.displayedText();
    // Line breaks are escaped so that a view's text cannot split its line.
    if (!text.empty())
        out += " \"" + fnd::replaceAll(text, "\n", "\\n") + "\"";
    if (!view.accessibilityLabel().empty())
        out += " label=\"" + view.accessibilityLabel() + "\"";
    const auto state = view.describedState();
    if (!state.empty())
        out += " [" + fnd::join(state, ", ") + "]";
    out += "\n";
    for (const auto& subview : view.subviews())
        describeInto(*subview, depth + 1, out);
}

} // namespace

void ViewQuery::visit(View& root, const Options& options, const std::function<void(View&)>& visitor)
{
    if (!options.includeHidden && !shows(root))
        return;
    // Holds the view through the walk of its subviews, even if the visitor takes it out of the
    // tree.
    auto keep = root.sharedView();
    visitor(root);
    // A copy, taken after the visitor ran: it has the visitor's changes to this view, and later
    // ones cannot disturb the loop.
    const auto subviews = root.subviews();
    for (const auto& subview : subviews)
        visit(*subview, options, visitor);
}

std::vector<std::shared_ptr<View>> ViewQuery::findAllByText(View& root, std::string_view text, Options options)
{
    std::vector<std::shared_ptr<View>> result;
    visit(root, options, [&](View& view) {
        if (matches(view, text, options.containing))
            result.push_back(view.sharedView());
    });
    return result;
}

std::vector<std::shared_ptr<View>> ViewQuery::findAllByText(View& root, std::string_view text)
{
    return findAllByText(root, text, Options{});
}

std::shared_ptr<View> ViewQuery::findByText(View& root, std::string_view text, Options options)
{
    auto all = findAllByText(root, text, options);
    // The last match is drawn last. When a view and its subview both show "OK", the subview is
    // returned.
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> ViewQuery::findByText(View& root, std::string_view text)
{
    return findByText(root, text, Options{});
}

std::shared_ptr<View> ViewQuery::findByTag(View& root, int tag, Options options)
{
    std::shared_ptr<View> found;
    visit(root, options, [&](View& view) {
        // Keeps the first match, unlike findByText: of two siblings with tag 3, the earlier one
        // wins. The walk cannot be stopped, so it runs on without effect.
        if (!found && view.tag() == tag)
            found = view.sharedView();
    });
    return found;
}

std::vector<std::shared_ptr<View>> ViewQuery::findAllByClassName(View& root, std::string_view name, Options options)
{
    std::vector<std::shared_ptr<View>> result;
    visit(root, options, [&](View& view) {
        if (view.className() == name)
            result.push_back(view.sharedView());
    });
    return result;
}

std::shared_ptr<View> ViewQuery::findOnScreenByText(std::string_view text, Options options)
{
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto found = findByText(**it, text, options))
            return found;
    }
    return nullptr;
}

std::shared_ptr<View> ViewQuery::findOnScreenByTag(int tag, Options options)
{
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto found = findByTag(**it, tag, options))
            return found;
    }
    return nullptr;
}

bool ViewQuery::isVisibleOnScreen(const View& view)
{
    const View* current = &view;
    const View* root = current;
    while (current) {
        if (!shows(*current))
            return false;
        // Trails one step behind, so it holds the topmost view once the climb ends.
        root = current;
        auto parent = current->superview();
        current = parent.get();
    }
    return dynamic_cast<const Window*>(root) != nullptr;
}

std::string ViewQuery::describe(View& root)
{
    std::string out;
    describeInto(root, 0, out);
    return out;
}

std::string ViewQuery::describeScreen()
{
    std::string out;
    for (const auto& window : Application::shared().windows())
        describeInto(*window, 0, out);
    return out;
}

} // namespace ui
