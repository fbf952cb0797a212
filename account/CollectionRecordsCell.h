#pragma once

#include "account/MoreCell.h"

// A row of the favourites hub: the settings' icon-and-title row, without information text.
class CollectionRecordsCell : public MoreCell {
public:
    using MoreCell::MoreCell;
};
