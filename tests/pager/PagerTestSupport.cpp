/*
 * Builds the numbered and coloured pages that the pager tests put into their containers, and
 * reports which of a pager's children currently have it as their parent.
 */
#include "tests/pager/PagerTestSupport.h"

#include <algorithm>

#include "tarvo/platform/ui/Label.h"

namespace tarvo::testing {

std::vector<std::shared_ptr<ui::ViewController>> makePages(int count) {
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    for (int i = 0; i < count; ++i) pages.push_back(ui::make<Page>("Tab " + std::to_string(i)));
    return pages;
}

ui::Color rgb(unsigned value) {
    // Alpha is fixed at 1 and bits above the low 24 are masked off; 0xD6EAF8 gives 214/255,
    // 234/255 and 248/255.
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0, 1};
}

void ColourPage::viewDidLoad() {
    view()->setBackgroundColor(colour_);
    auto caption = ui::Label::create(view()->bounds());
    caption->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight);
    caption->setTextAlignment(ui::TextAlignment::center);
    caption->setFont(ui::Font::boldSystemFont(22));
    caption->setTextColor(ui::Color::white(0.2));
    caption->setText("Página " + title);
    view()->addSubview(caption);
}

std::vector<int> attachedIndices(TabPagerViewController& pager) {
    std::vector<int> indices;
    const auto& pages = pager.viewControllers();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Compares addresses, so a page counts only while this very pager is its parent; the
        // indices come out in ascending order.
        if (pages[i]->parent().get() == &pager) indices.push_back(static_cast<int>(i));
    }
    return indices;
}

}  // namespace tarvo::testing
