#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/TableViewCell.h"

namespace tarvo {

// One row of a drop-down: a label for the text, and its own selected look (a background colour while
// selected or highlighted) instead of the platform's. Made from the cell layout "DropDownCell", whose
// one cell must be a DropDownCell with `optionLabel` connected; `registerLayout()` provides the
// library's own unless the host registered one first.
class DropDownCell : public ui::TableViewCell {
  public:
    static constexpr const char* layoutName = "DropDownCell";

    explicit DropDownCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
                          std::optional<std::string> reuseIdentifier = std::nullopt);

    // Registers the library's layout under "DropDownCell" unless a layout of that name exists.
    static void registerLayout();

    // A weak outlet.
    virtual std::shared_ptr<ui::Label> optionLabel() const { return optionLabel_.lock(); }
    virtual void setOptionLabel(std::shared_ptr<ui::Label> label) { optionLabel_ = label; }
    // The background shown while selected or highlighted; absent: the look never changes.
    virtual std::optional<ui::Color> selectedBackgroundColor() const { return selectedBackgroundColor_; }
    virtual void setSelectedBackgroundColor(std::optional<ui::Color> color) {
        selectedBackgroundColor_ = color;
    }

    void awakeFromNib() override;

    // The properties: paint at once, then store the flag. A highlight paints the selected look too.
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    // Paint only (over 0.3 s when animated); the flags stay as they were.
    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;

  private:
    std::weak_ptr<ui::Label> optionLabel_;
    std::optional<ui::Color> selectedBackgroundColor_;
};

}  // namespace tarvo
