#pragma once

#include <memory>
#include <type_traits>

#include "tarvo/platform/ui/TableView.h"

namespace tarvo {

// One row of a CardCaptureRowBasedTableViewSection: a ready cell, an object that produces its cell (a
// table data source), or anything else, which yields no cell. What the object is is read once, when the
// row is made.
struct CardCaptureTableRow {
    std::shared_ptr<const void> object;                  // identity
    std::shared_ptr<ui::TableViewCell> cell;             // when the row is a cell
    std::shared_ptr<ui::TableViewDataSource> provider;   // when it produces its cell
    std::shared_ptr<ui::TableViewDelegate> rowDelegate;  // when it answers the row's delegate questions

    template <class T>
    static CardCaptureTableRow of(const std::shared_ptr<T>& object) {
        CardCaptureTableRow row;
        row.object = object;
        if constexpr (std::is_polymorphic_v<T>) {
            row.cell = std::dynamic_pointer_cast<ui::TableViewCell>(object);
            row.provider = std::dynamic_pointer_cast<ui::TableViewDataSource>(object);
            row.rowDelegate = std::dynamic_pointer_cast<ui::TableViewDelegate>(object);
        }
        return row;
    }
};

}  // namespace tarvo
