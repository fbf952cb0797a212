#pragma once

namespace ui {

class AlertView;

// Told about an alert's buttons and its coming and going. Every method is optional.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;

    // A person pressed the button.
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) { }
    virtual void willPresentAlertView(AlertView&) { }
    virtual void didPresentAlertView(AlertView&) { }
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) { }
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) { }
    // Asked whenever the text of an input alert changes.
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

} // namespace ui
