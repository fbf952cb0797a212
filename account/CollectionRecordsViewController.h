#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// The favourites hub: kept messages, reminders and invitations.
class CollectionRecordsViewController : public BaseViewController {
public:
    static std::shared_ptr<CollectionRecordsViewController> create();

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
};
