#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Finds views in a tree and describes it, for tests and the jobclient program. Searches run
// depth first in drawing order (back to front) and skip what a person cannot see (hidden
// views and views below 0.01 alpha, with their subtrees) unless told otherwise. The screen
// variants search every window of the application, front-most window first.
struct ViewQueryOptions {
    bool includeHidden = false;
    // Match texts that contain the given one rather than equal it.
    bool containing = false;
};

class ViewQuery {
public:
    using Options = ViewQueryOptions;

    // By the text a view shows (View::displayedText: a label's text, a button's current
    // title, a text field's text).
    static std::vector<std::shared_ptr<View>> findAllByText(View& root, std::string_view text, Options options);
    static std::vector<std::shared_ptr<View>> findAllByText(View& root, std::string_view text);
    // The front-most match (the last drawn); nothing when none matches.
    static std::shared_ptr<View> findByText(View& root, std::string_view text, Options options);
    static std::shared_ptr<View> findByText(View& root, std::string_view text);
    static std::shared_ptr<View> findByTag(View& root, int tag, Options options = {});
    // By class name as View::className reports it ("Button", "CommonBackBtn").
    static std::vector<std::shared_ptr<View>> findAllByClassName(View& root, std::string_view name, Options options = {});

    template <typename T>
    static std::vector<std::shared_ptr<T>> findAllOfClass(View& root, Options options = {})
    {
        std::vector<std::shared_ptr<T>> result;
        visit(root, options, [&](View& view) {
            if (auto typed = std::dynamic_pointer_cast<T>(view.sharedView()))
                result.push_back(std::move(typed));
        });
        return result;
    }

    static std::shared_ptr<View> findOnScreenByText(std::string_view text, Options options = {});
    static std::shared_ptr<View> findOnScreenByTag(int tag, Options options = {});

    // True when the view and every super view are shown and the root is a shown window.
    static bool isVisibleOnScreen(const View& view);

    // One line per visible view, indented two spaces a level:
    //   Button (20, 160, 100, 40) tag=3 "确定" [selected]
    // (class, frame in the super view, tag when not 0, text when any, state words).
    static std::string describe(View& root);
    // Every shown window, back to front, with the alerts and action sheets among them.
    static std::string describeScreen();

private:
    static void visit(View& root, const Options& options, const std::function<void(View&)>& visitor);
};

} // namespace ui
