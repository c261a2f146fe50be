#include "tests/pager/PagerTestSupport.h"

#include <algorithm>

namespace tarvo::testing {

std::vector<std::shared_ptr<ui::ViewController>> makePages(int count) {
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    for (int i = 0; i < count; ++i) pages.push_back(ui::make<Page>("Tab " + std::to_string(i)));
    return pages;
}

std::vector<int> attachedIndices(TabPagerViewController& pager) {
    std::vector<int> indices;
    const auto& pages = pager.viewControllers();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i]->parent().get() == &pager) indices.push_back(static_cast<int>(i));
    }
    return indices;
}

}  // namespace tarvo::testing
