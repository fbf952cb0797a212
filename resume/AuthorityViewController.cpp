/*
 * Offers two visibility options, the first ticked at the start. Row number, option value and
 * viewScope are the same 0 or 1, so reordering the rows would change what the delegate receives.
 */
#include "resume/AuthorityViewController.h"

std::shared_ptr<AuthorityViewController> AuthorityViewController::create()
{
    return std::make_shared<AuthorityViewController>();
}

AuthorityViewController::AuthorityViewController()
    : TickListViewController({ { { "title", "仅企业可见" }, { "value", 0 }, { "isSelect", 1 } },
                               { { "title", "所有人可见" }, { "value", 1 }, { "isSelect", 0 } } })
{
}

void AuthorityViewController::setAuthority(long long viewScope)
{
    if (viewScope == 0 || viewScope == 1)
        markRow(viewScope);
}

void AuthorityViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(std::string("编辑权限"));
    addTable(view()->bounds(), ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
}

bool AuthorityViewController::handChoice(int row)
{
    // Locking keeps the receiver alive for the call; false tells the caller that no choice was
    // handed over.
    auto receiver = touchdelegate();
    if (!receiver)
        return false;
    receiver->setSelectAuthorityIndex(fnd::stringValue(authorityList()[static_cast<std::size_t>(row)]["title"]), row);
    return true;
}
