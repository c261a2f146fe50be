#pragma once

#include <exception>

namespace tarvo {

// Thrown by the pager's look-ups when a child controller is not one of its pages.
class TabPagerError : public std::exception {
  public:
    enum class Code { viewControllerOutOfBounds };

    explicit TabPagerError(Code code = Code::viewControllerOutOfBounds) : code_(code) {}
    static TabPagerError viewControllerOutOfBounds() {
        return TabPagerError(Code::viewControllerOutOfBounds);
    }

    Code code() const { return code_; }
    const char* what() const noexcept override { return "TabPagerError.viewControllerOutOfBounds"; }

    friend bool operator==(const TabPagerError& a, const TabPagerError& b) { return a.code_ == b.code_; }

  private:
    Code code_;
};

}  // namespace tarvo
