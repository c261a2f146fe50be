#pragma once

#include <string>
#include <string_view>

#include "tarvo/platform/ui/TextField.h"

namespace tarvo::ui {

// The text with a UTF-16 range replaced, as a text field applies an edit. The range is first cut to the
// text (and `range` is left cut), so a stray range never reaches outside it; a bound that falls inside a
// surrogate pair moves past the pair, so only whole characters are removed.
std::string replacingTextRange(std::string_view text, TextRange& range, std::string_view replacement);

}  // namespace tarvo::ui
