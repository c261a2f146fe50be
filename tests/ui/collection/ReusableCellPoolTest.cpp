/*
 * Checks the bookkeeping of reusable cells without any view, using a small struct as the cell
 * type. The pool holds idle cells by identifier and shown cells by index path. Dequeuing prefers
 * an idle cell to the factory, and an update brings the shown cells in line with a wanted map
 * through three callbacks.
 */
#include "tarvo/platform/ui/ReusableCellPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvo::ui {
namespace {

// Stands in for a real cell with just an identifier to file it under and a hook called on reuse,
// which is counted.
struct Cell {
    std::string reuseIdentifier() const { return identifier; }
    void prepareForReuse() { ++reuses; }
    std::string identifier;
    int reuses = 0;
};

using Pool = ReusableCellPool<Cell>;

// The callback writes the identifier into the cell. The factories below leave it empty, and a cell
// without one could not be filed again.
Pool makePool() {
    return Pool([](Cell& cell, const std::string& identifier) { cell.identifier = identifier; });
}

TEST(ReusableCellPoolTest, DequeueReusesIdleCellsOfTheSameIdentifier) {
    auto pool = makePool();
    EXPECT_FALSE(pool.dequeue("Cell"));  // nothing registered
    int made = 0;
    pool.registerFactory(
        [&made] {
            ++made;
            return std::make_shared<Cell>();
        },
        "Cell");
    auto first = pool.dequeue("Cell");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->identifier, "Cell");
    // Once idle, the same cell comes back: its reuse count goes from 0 to 1 and the factory count
    // stays at 1. The first delivery was not counted as a reuse.
    pool.enqueue(first);
    EXPECT_EQ(pool.dequeue("Cell"), first);
    EXPECT_EQ(first->reuses, 1);
    EXPECT_EQ(made, 1);

    // A cell without an identifier is let go; a new registration drops the idle cells of the old one.
    pool.enqueue(std::make_shared<Cell>());
    pool.enqueue(first);
    pool.registerFactory([] { return std::make_shared<Cell>(); }, "Cell");
    // The test still holds the old cell, so a new one cannot have the same address and the
    // comparison means something.
    EXPECT_NE(pool.dequeue("Cell"), first);
}

TEST(ReusableCellPoolTest, UpdateRecyclesPlacesAndMakes) {
    auto pool = makePool();
    auto kept = std::make_shared<Cell>();
    auto gone = std::make_shared<Cell>();
    pool.show(IndexPath::forItem(0), kept);
    pool.show(IndexPath::forItem(1), gone);
    std::vector<std::string> events;
    // Against the shown items 0 and 1, this keeps 0, drops 1 and adds 2. The numbers 10 and 30 are
    // placements, passed through to the callbacks unchanged.
    const std::map<IndexPath, int> wanted{{IndexPath::forItem(0), 10}, {IndexPath::forItem(2), 30}};
    pool.update(
        wanted,
        [&](const IndexPath& path, const std::shared_ptr<Cell>&) {
            events.push_back("recycle " + std::to_string(path.item));
        },
        [&](Cell&, int placement) { events.push_back("place " + std::to_string(placement)); },
        [&](const IndexPath& path, int placement) {
            events.push_back("make " + std::to_string(path.item) + " at " + std::to_string(placement));
            return std::make_shared<Cell>();
        });
    // Leaving cells are reported before new ones are made, so a caller that puts them back in the
    // pool can hand them out in the same update.
    EXPECT_EQ(events, (std::vector<std::string>{"recycle 1", "place 10", "make 2 at 30"}));
    EXPECT_EQ(pool.indexPaths(), (std::vector<IndexPath>{IndexPath::forItem(0), IndexPath::forItem(2)}));
    // The lookup goes by the cell object itself, and gives nothing for one that is no longer
    // shown.
    EXPECT_EQ(pool.indexPathOf(*kept), IndexPath::forItem(0));
    EXPECT_FALSE(pool.indexPathOf(*gone));
    // Taking a cell also ends its being shown, so only item 2 is left for the call that takes all.
    EXPECT_EQ(pool.take(IndexPath::forItem(0)), kept);
    EXPECT_FALSE(pool.cellAt(IndexPath::forItem(0)));
    EXPECT_EQ(pool.takeAll().size(), 1u);
    EXPECT_TRUE(pool.cells().empty());
}

TEST(ReusableCellPoolDeathTest, AFactoryThatMakesNoCellStops) {
    auto pool = makePool();
    // A factory that returns null can be registered; the process stops at the first dequeue that
    // calls it.
    pool.registerFactory([] { return std::shared_ptr<Cell>(); }, "Empty");
    EXPECT_DEATH(pool.dequeue("Empty"), "Fatal error: the cell layout for identifier Empty made no cell");
}

}  // namespace
}  // namespace tarvo::ui
