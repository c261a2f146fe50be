#pragma once

#include <regex>
#include <string>
#include <string_view>

namespace tarvo::foundation {

// "SELF MATCHES pattern": whether a regular expression matches the WHOLE text, over code points, so a
// bracket class may hold letters outside ASCII ("ñ", "∂"). Compile once and keep it: evaluating only
// runs the compiled expression. Text that is not valid UTF-8 takes U+FFFD for each stray byte.
class MatchesPredicate {
  public:
    // Throws std::regex_error for a pattern that does not compile (a programming error).
    explicit MatchesPredicate(std::string_view pattern);

    bool evaluate(std::string_view text) const;
    const std::string& pattern() const { return pattern_; }

    // UTF-8 to code points (each stray byte becomes U+FFFD).
    static std::wstring codePoints(std::string_view utf8);

  private:
    std::string pattern_;
    std::wregex regex_;
};

}  // namespace tarvo::foundation
