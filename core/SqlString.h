#pragma once

#include <string>
#include <string_view>

// The text as an SQL string literal: every single quote doubled, the whole in single quotes
// ("O'Brien" gives 'O''Brien'). For statements that must carry a literal; anything else binds
// its arguments.
std::string sqlString(std::string_view text);
