#pragma once

#include <stdexcept>
#include <string>

namespace tarvo {

// A misuse of the card-capture library, with the exception's name and reason.
class CardCaptureException : public std::runtime_error {
  public:
    CardCaptureException(std::string name, std::string reason)
        : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string name_;
    std::string reason_;
};

}  // namespace tarvo
