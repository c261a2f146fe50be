#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

// The cells of a list view (collection or table): how each reuse identifier makes its cells, the cells
// that left the view waiting to be handed out again, and the cells in view by index path. The list view
// keeps the decisions (what a cell in view is, what leaving the view does to it); this keeps the books.
template <class Cell>
class ReusableCellPool {
  public:
    using CellPtr = std::shared_ptr<Cell>;
    using Factory = std::function<CellPtr()>;
    // Marks a freshly made cell with its identifier; the cell classes keep that to their list view.
    using Stamp = void (*)(Cell& cell, const std::string& reuseIdentifier);

    explicit ReusableCellPool(Stamp stamp) : stamp_(stamp) {}

    // Cells for `reuseIdentifier` are made by `factory`; idle cells of an earlier registration go.
    void registerFactory(Factory factory, const std::string& reuseIdentifier) {
        factories_[reuseIdentifier] = std::move(factory);
        idle_.erase(reuseIdentifier);
    }

    // An idle cell made ready again (`prepareForReuse`), else a new one from the identifier's factory,
    // else none when the identifier has no factory.
    CellPtr dequeue(const std::string& reuseIdentifier) {
        auto& pool = idle_[reuseIdentifier];
        if (!pool.empty()) {
            auto cell = std::move(pool.back());
            pool.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto factory = factories_.find(reuseIdentifier);
        if (factory == factories_.end() || !factory->second) return nullptr;
        auto cell = factory->second();
        if (!cell) {
            foundation::fatalError("the cell layout for identifier " + reuseIdentifier + " made no cell");
        }
        stamp_(*cell, reuseIdentifier);
        return cell;
    }

    // Keeps a cell that left the view for the next dequeue of its identifier; one without is let go.
    void enqueue(const CellPtr& cell) {
        if (!cell->reuseIdentifier().empty()) idle_[cell->reuseIdentifier()].push_back(cell);
    }

    // ---- Cells in view
    CellPtr cellAt(const IndexPath& indexPath) const {
        auto found = visible_.find(indexPath);
        return found == visible_.end() ? nullptr : found->second;
    }
    std::optional<IndexPath> indexPathOf(const Cell& cell) const {
        for (const auto& [path, visible] : visible_) {
            if (visible.get() == &cell) return path;
        }
        return std::nullopt;
    }
    std::vector<CellPtr> cells() const {
        std::vector<CellPtr> cells;
        for (const auto& entry : visible_) cells.push_back(entry.second);
        return cells;
    }
    std::vector<IndexPath> indexPaths() const {
        std::vector<IndexPath> paths;
        for (const auto& entry : visible_) paths.push_back(entry.first);
        return paths;
    }
    const std::map<IndexPath, CellPtr>& visible() const { return visible_; }

    void show(const IndexPath& indexPath, CellPtr cell) { visible_[indexPath] = std::move(cell); }
    // Takes the cell at `indexPath` out of view; none when there is none.
    CellPtr take(const IndexPath& indexPath) {
        auto found = visible_.find(indexPath);
        if (found == visible_.end()) return nullptr;
        auto cell = std::move(found->second);
        visible_.erase(found);
        return cell;
    }
    // Takes every cell out of view.
    std::map<IndexPath, CellPtr> takeAll() { return std::exchange(visible_, {}); }

    // Brings the cells in view in line with `wanted` (index path to placement): a cell whose path is no
    // longer wanted leaves the view and goes to `recycle(path, cell)`; one still wanted is moved with
    // `place(cell, placement)`; every new path gets `make(path, placement)`, which may give none.
    template <class Placement, class Recycle, class Place, class Make>
    void update(const std::map<IndexPath, Placement>& wanted, Recycle&& recycle, Place&& place, Make&& make) {
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (wanted.contains(it->first)) {
                ++it;
                continue;
            }
            auto cell = it->second;
            const IndexPath path = it->first;
            it = visible_.erase(it);
            recycle(path, cell);
        }
        for (const auto& [path, placement] : wanted) {
            auto existing = visible_.find(path);
            if (existing != visible_.end()) {
                place(*existing->second, placement);
            } else if (auto cell = make(path, placement)) {
                visible_[path] = std::move(cell);
            }
        }
    }

  private:
    Stamp stamp_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<CellPtr>> idle_;
    std::map<IndexPath, CellPtr> visible_;
};

}  // namespace tarvo::ui
