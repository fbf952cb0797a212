#pragma once

namespace ui {

class ActionSheet;

// Told about an action sheet's buttons and its coming and going. Every method is optional.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;

    // A person pressed the button.
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) { }
    virtual void willPresentActionSheet(ActionSheet&) { }
    virtual void didPresentActionSheet(ActionSheet&) { }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) { }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) { }
};

} // namespace ui
