#pragma once

#include <string>

#include "tarvo/platform/ui/Button.h"

namespace tarvo {

// A step arrow of the card form: a button showing a named image in a colour.
class BtnNav : public ui::Button {
  public:
    BtnNav(std::string imageName, std::string color);

    const std::string& imageName() const { return imageName_; }
    const std::string& color() const { return color_; }

  private:
    std::string imageName_;
    std::string color_;
};

}  // namespace tarvo
