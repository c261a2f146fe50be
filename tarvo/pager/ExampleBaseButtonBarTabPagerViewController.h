#pragma once

#include <optional>
#include <string>

#include "tarvo/pager/BaseButtonBarTabPagerViewController.h"
#include "tarvo/pager/ButtonBarViewCell.h"

namespace tarvo {

// The generic button-bar pager ready for the library's tab cell: tabs from the "ButtonCell" layout,
// sized by their titles and filled with the title and images of each child.
class ExampleBaseButtonBarTabPagerViewController
    : public BaseButtonBarTabPagerViewController<ButtonBarViewCell> {
  public:
    ExampleBaseButtonBarTabPagerViewController() = default;
    ExampleBaseButtonBarTabPagerViewController(std::optional<std::string> nibName,
                                               const foundation::Bundle* bundle);
    // Runs `initialize()` once the controller can be referred to weakly.
    void didConstruct() override;

    // Sets the item spec: the "ButtonCell" layout, each tab as wide as its title plus the margins.
    virtual void initialize();
    void configure(ButtonBarViewCell& cell, const IndicatorInfo& indicatorInfo) override;
};

}  // namespace tarvo
