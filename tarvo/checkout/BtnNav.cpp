#include "tarvo/checkout/BtnNav.h"

namespace tarvo {

BtnNav::BtnNav(std::string imageName, std::string color)
    : imageName_(std::move(imageName)), color_(std::move(color)) {}

}  // namespace tarvo
