#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Image.h"

namespace tarvo {

// What a child page shows in the pager's indicator: a title, an image, or both.
struct IndicatorInfo {
    std::optional<std::string> title;
    std::shared_ptr<ui::Image> image;
    std::shared_ptr<ui::Image> highlightedImage;

    IndicatorInfo() = default;
    // A plain string is a title, as a literal would be.
    IndicatorInfo(const char* title) : title(title) {}             // NOLINT: implicit on purpose
    IndicatorInfo(std::string title) : title(std::move(title)) {}  // NOLINT: implicit on purpose
    explicit IndicatorInfo(std::shared_ptr<ui::Image> image,
                           std::shared_ptr<ui::Image> highlightedImage = nullptr)
        : image(std::move(image)), highlightedImage(std::move(highlightedImage)) {}
    IndicatorInfo(std::optional<std::string> title, std::shared_ptr<ui::Image> image,
                  std::shared_ptr<ui::Image> highlightedImage = nullptr)
        : title(std::move(title)), image(std::move(image)), highlightedImage(std::move(highlightedImage)) {}
};

}  // namespace tarvo
