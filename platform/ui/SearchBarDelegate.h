#pragma once

#include "platform/ui/TextInput.h"

#include <string>

namespace ui {

class SearchBar;

// Asked and told about a search bar's editing. Every method is optional.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) { }
    // Before a key press replaces `range` (UTF-16 units) of the text with `replacement`.
    virtual bool searchBarShouldChangeTextInRange(SearchBar&, TextRange /*range*/, const std::string& /*replacement*/)
    {
        return true;
    }
    // After a change a person made; never for text set from code.
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*searchText*/) { }
    // The keyboard's search (return) key.
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
    virtual void searchBarCancelButtonClicked(SearchBar&) { }
};

} // namespace ui
