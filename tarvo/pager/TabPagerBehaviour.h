/*
 * A small constexpr value, built through two factories because the constructor is private. Both
 * skip the pages in between unless told otherwise, and the pager reads the flags anew at each move
 * and content update.
 */
#pragma once

namespace tarvo {

// How the pager moves between distant pages and how it reports to its indicator.
class TabPagerBehaviour {
  public:
    enum class Kind { common, progressive };

    static constexpr TabPagerBehaviour common(bool skipIntermediateViewControllers = true) {
        // Elastic is fixed to false here, so two common values with the same skip flag compare
        // equal.
        return TabPagerBehaviour(Kind::common, skipIntermediateViewControllers, false);
    }
    static constexpr TabPagerBehaviour progressive(bool skipIntermediateViewControllers = true,
                                                   bool elasticIndicatorLimit = true) {
        return TabPagerBehaviour(Kind::progressive, skipIntermediateViewControllers, elasticIndicatorLimit);
    }

    constexpr Kind kind() const { return kind_; }
    constexpr bool skipIntermediateViewControllers() const { return skip_; }
    constexpr bool isProgressiveIndicator() const { return kind_ == Kind::progressive; }
    // Needs both the progressive kind and the stored flag, so a common value answers false.
    constexpr bool isElasticIndicatorLimit() const { return kind_ == Kind::progressive && elastic_; }

    friend constexpr bool operator==(const TabPagerBehaviour&, const TabPagerBehaviour&) = default;

  private:
    constexpr TabPagerBehaviour(Kind kind, bool skip, bool elastic)
        : kind_(kind), skip_(skip), elastic_(elastic) {}

    Kind kind_;
    bool skip_;
    bool elastic_;  // only meaningful for `progressive`
};

}  // namespace tarvo
