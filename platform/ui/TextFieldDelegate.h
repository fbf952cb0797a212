#pragma once

#include "platform/ui/TextInput.h"

#include <string>

namespace ui {

class TextField;

// Asked and told about a text field's editing. Every method is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) { }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) { }
    // Before a key press replaces `range` (UTF-16 units) of the text with `replacement`.
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange /*range*/,
        const std::string& /*replacement*/)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

} // namespace ui
