#pragma once

#include <string>

#include "tarvo/platform/ui/Button.h"

namespace tarvo {

// A step arrow of the card form: a button showing a named image of the library, drawn as a template in
// a colour given as "#"-prefixed hexadecimal text. Made in code only (`ui::make<BtnNav>(image, color)`),
// with a zero frame that its owner sets.
class BtnNav : public ui::Button {
  public:
    BtnNav(std::string image, std::string color);

    // The name of the arrow image and the tint text it was made with.
    const std::string& imageName() const { return imageName_; }
    const std::string& color() const { return color_; }

    void didConstruct() override;

  private:
    std::string imageName_;
    std::string color_;
};

}  // namespace tarvo
