#pragma once

#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "tarvo/pager/IndicatorInfo.h"
#include "tarvo/platform/foundation/Bundle.h"

namespace tarvo {

// How the tabs of a button-bar pager are made (a named cell layout, or the cell class itself) and how
// wide a tab must at least be for its indicator info.
template <class Cell>
class ButtonBarItemSpec {
  public:
    using Width = std::function<double(const IndicatorInfo&)>;

    struct NibFile {
        std::string nibName;
        const foundation::Bundle* bundle = nullptr;
        Width width;
    };
    struct CellClass {
        Width width;
    };

    static ButtonBarItemSpec nibFile(std::string nibName, const foundation::Bundle* bundle, Width width) {
        return ButtonBarItemSpec(NibFile{std::move(nibName), bundle, std::move(width)});
    }
    static ButtonBarItemSpec cellClass(Width width) { return ButtonBarItemSpec(CellClass{std::move(width)}); }

    // The width function of whichever case.
    const Width& weight() const {
        return std::visit([](const auto& spec) -> const Width& { return spec.width; }, value_);
    }
    const NibFile* asNibFile() const { return std::get_if<NibFile>(&value_); }
    const CellClass* asCellClass() const { return std::get_if<CellClass>(&value_); }

  private:
    explicit ButtonBarItemSpec(std::variant<NibFile, CellClass> value) : value_(std::move(value)) {}
    std::variant<NibFile, CellClass> value_;
};

}  // namespace tarvo
