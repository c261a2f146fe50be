#pragma once

#include <string>
#include <utility>

namespace tarvo {

// A failed service request: a code ("1009", "555", "666", the HTTP status, or the service's own
// messageCode) and its text. Made once by a reply handler and shared, never changed
// (hold it as std::shared_ptr<const ErrorModel>).
class ErrorModel {
  public:
    ErrorModel(std::string statusCode, std::string localizedDescription)
        : statusCode_(std::move(statusCode)), localizedDescription_(std::move(localizedDescription)) {}

    const std::string& statusCode() const noexcept { return statusCode_; }
    const std::string& localizedDescription() const noexcept { return localizedDescription_; }

  private:
    std::string statusCode_;
    std::string localizedDescription_;
};

}  // namespace tarvo
