#pragma once

#include "platform/ui/TableViewCell.h"

#include <memory>

// The one row of the security list: a padlock, "修改密码" and the disclosure arrow.
class ModifyListCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "ModifyListCell";

    static std::shared_ptr<ModifyListCell> create();
    ModifyListCell();

    std::string className() const override { return "ModifyListCell"; }

private:
    void build();
};
