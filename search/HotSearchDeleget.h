#pragma once

#include <string>

// Told the hot keyword a person tapped in a HotSearchCell.
class HotSearchDeleget {
public:
    virtual ~HotSearchDeleget() = default;
    virtual void didSelectBtnHot(const std::string& keyword) = 0;
};
