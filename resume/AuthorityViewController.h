#pragma once

#include "platform/foundation/Value.h"
#include "views/TickListViewController.h"

#include <memory>
#include <string>

// Receives the visibility chosen in an AuthorityViewController.
class selectAuthorityDelegate {
public:
    virtual ~selectAuthorityDelegate() = default;
    // The option's title and its row, which is the entry's viewScope: 0 companies only,
    // 1 everyone.
    virtual void setSelectAuthorityIndex(const std::string& /*title*/, int /*index*/) { }
};

// "编辑权限": who may see one resume entry. A tap hands the option to the delegate and pops the
// screen, the marked row too; the back control leaves without a choice; without a delegate a
// tap does nothing. Main thread only.
class AuthorityViewController : public TickListViewController {
public:
    static std::shared_ptr<AuthorityViewController> create();
    AuthorityViewController();

    std::shared_ptr<selectAuthorityDelegate> touchdelegate() const { return touchdelegate_.lock(); }
    // Held weakly: an opener that has gone is never called.
    void setTouchdelegate(std::weak_ptr<selectAuthorityDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    // Marks the row of `viewScope` 0 or 1; any other value changes nothing.
    void setAuthority(long long viewScope);
    // Rows {"title", "value", "isSelect"}.
    const fnd::Value& authorityList() const { return rows(); }

    void viewDidLoad() override;

private:
    bool handChoice(int row) override;

    std::weak_ptr<selectAuthorityDelegate> touchdelegate_;
};
