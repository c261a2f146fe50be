/*
 * Builds the built-in row layout and paints a row's selected look. The four selection and
 * highlight setters all end in the two-argument setSelected, which touches only the background;
 * the one-argument ones then store their own flag. Painting reads selectedBackgroundColor at that
 * moment, so the colour has to be in place before the row is selected.
 */
#include "tarvo/widgets/DropDownCell.h"

#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Nib.h"

namespace tarvo {

DropDownCell::DropDownCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void DropDownCell::registerLayout() {
    // Makes repeated calls harmless too: a later call finds the layout registered by the first.
    if (ui::Nib::named(layoutName)) return;
    ui::Nib::registerLayout(layoutName, [] {
        auto cell = ui::make<DropDownCell>();
        auto label = ui::Label::create();
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        auto content = cell->contentView();
        content->addSubview(label);
        const ui::LayoutConstraint::Views views{{"optionLabel", label}};
        for (const char* format : {"H:|-15-[optionLabel]-15-|", "V:|[optionLabel]|"}) {
            for (auto& constraint : ui::LayoutConstraint::constraints(format, {}, views))
                content->addConstraint(constraint);
        }
        // The outlet is weak, so the label lives on only because the content view already holds it
        // as a subview.
        cell->setOptionLabel(label);
        return cell;
    });
}

void DropDownCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setBackgroundColor(ui::Color::clearColor());
}

void DropDownCell::setSelected(bool selected) {
    setSelected(selected, false);
    storeSelected(selected);
}

void DropDownCell::setHighlighted(bool highlighted) {
    setSelected(highlighted, false);
    storeHighlighted(highlighted);
}

void DropDownCell::setSelected(bool selected, bool animated) {
    // Weak, so an animation does not keep a discarded row alive. A cell not owned by a shared_ptr
    // yields an empty pointer here and is never painted.
    std::weak_ptr<ui::View> weak = weak_from_this();
    auto step = [weak, selected] {
        auto view = weak.lock();
        if (!view) return;
        auto& cell = static_cast<DropDownCell&>(*view);
        if (auto color = cell.selectedBackgroundColor())
            cell.setBackgroundColor(selected ? *color : ui::Color::clearColor());
    };
    if (animated) {
        ui::View::animate(0.3, step);
    } else {
        step();
    }
}

void DropDownCell::setHighlighted(bool highlighted, bool animated) {
    setSelected(highlighted, animated);
}

}  // namespace tarvo
