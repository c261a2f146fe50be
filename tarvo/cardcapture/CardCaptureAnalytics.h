#pragma once

#include <memory>
#include <string>

namespace tarvo {

class CardCaptureContext;

// The scan report: data only, sends nothing.
class CardCaptureAnalytics {
  public:
    CardCaptureAnalytics() = default;
    explicit CardCaptureAnalytics(std::weak_ptr<CardCaptureContext> context) : context(std::move(context)) {}

    std::weak_ptr<CardCaptureContext> context;
    std::string sessionID;
};

}  // namespace tarvo
