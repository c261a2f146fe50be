/*
 * Turns the constraints of a view tree into linear equations, solves them and moves the views to
 * the result. A Solver is used in a fixed order: collect() lists the items and equations, solve()
 * repeats solveOnce() until no further inequality needs enforcing and copies out the values, and
 * apply() writes them to the views. Items and unknowns are tied by index: item i owns the four
 * variables from i * 4 on. LayoutEngine::solve() runs all steps for a layout pass, while
 * fittingSize() stops before apply() and only reads the root's size. Buffers come from a workspace
 * per thread that is reused between solves.
 */
#include "tarvo/platform/ui/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/platform/ui/LinearSystem.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

namespace {

using Term = LinearSystem::Term;

// Unknowns of an item, in this order.
enum Unknown { kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3 };
// Indexed by Unknown, so both must keep the same order.
constexpr const char* kUnknownNames[] = {"minX", "minY", "width", "height"};

// Geometry closer than this counts as unchanged, so a settled layout dirties nothing.
constexpr double kGeometryEpsilon = 1e-9;
// How far an inequality may be off before it is enforced.
constexpr double kInequalityEpsilon = 1e-6;
// Bounds the solves of one pass. Each repeat enforces at least one more inequality, so small
// layouts stop long before this.
constexpr int kMaxInequalityRounds = 16;
constexpr LayoutPriority kIntrinsicPriority = layoutPriority::defaultLow;

// The view's frame ignoring its transform: what constraints position.
Rect untransformedFrame(const View& v) {
    const Rect b = v.bounds();
    const Point c = v.center();
    const Point a = v.layer().anchorPoint();
    return {c.x - a.x * b.size.width, c.y - a.y * b.size.height, b.size.width, b.size.height};
}

// One view taking part in the solve. A fixed one is the root or is placed by its own frame; the
// others get their geometry from the equations.
struct Item {
    View* view;
    int parent;  // -1 for the root
    bool fixed;
    double current[4];  // left, top, width, height in root space
};

struct Equation {
    // Two attributes of at most two unknowns each.
    Term terms[4];
    // push() does not check the limit, so an equation must stay within two attributes. A right
    // edge against a centerX already fills all four terms.
    int termCount = 0;
    double constant = 0;  // sum(terms) + constant  relation  0
    LayoutRelation relation = LayoutRelation::equal;
    LayoutPriority priority = layoutPriority::required;
    LayoutConstraint* source = nullptr;
    bool enforced = false;  // an inequality currently solved as an equality

    void push(Term t) { terms[termCount++] = t; }
    std::span<const Term> span() const { return {terms, std::size_t(termCount)}; }
};

// What a solve works in: the system and the lists, kept between solves so a pass allocates little.
struct Workspace {
    LinearSystem system;
    std::vector<Item> items;
    std::unordered_map<View*, int> index;
    std::vector<Equation> constraints;
    std::vector<std::pair<LayoutConstraint*, View*>> found;
    std::vector<View*> stack;
    std::vector<double> values;

    // Empties the lists but lets the vectors keep their capacity, which is what makes reuse
    // worthwhile.
    void clear() {
        system.clear();
        items.clear();
        index.clear();
        constraints.clear();
        found.clear();
        stack.clear();
        values.clear();
    }
};

// The shared workspace, or a private one for a solve started from inside another (a scroll callback
// that lays out while views move).
class WorkspaceLease {
  public:
    WorkspaceLease() {
        // An outer solve on this thread still reads the pooled lists, so a nested one must not
        // clear them and gets its own.
        if (inUse) {
            local_ = std::make_unique<Workspace>();
            workspace = local_.get();
        } else {
            inUse = owner_ = true;
            workspace = &pooled();
        }
        workspace->clear();
    }
    ~WorkspaceLease() {
        // Only the lease that set the flag resets it; a nested lease ending first must leave the
        // outer one's claim standing.
        if (owner_) inUse = false;
    }
    WorkspaceLease(const WorkspaceLease&) = delete;
    WorkspaceLease& operator=(const WorkspaceLease&) = delete;

    Workspace* workspace = nullptr;

  private:
    static Workspace& pooled() {
        static thread_local Workspace w;
        return w;
    }
    static inline thread_local bool inUse = false;
    std::unique_ptr<Workspace> local_;
    bool owner_ = false;
};

class Solver {
  public:
    Solver(View& top, bool fitting, Size target) : top_(top), fitting_(fitting), target_(target) {}

    // Gathers items and equations; false when the tree holds no constraint.
    bool collect() {
        auto& found = w_.found;
        auto& stack = w_.stack;
        stack.push_back(&top_);
        while (!stack.empty()) {
            View* v = stack.back();
            stack.pop_back();
            for (const auto& c : v->constraints()) found.emplace_back(c.get(), v);
            // Pushed in reverse so that they pop in subview order. Constraints are thus found
            // parent first and in a stable order, which matters because equal priorities are later
            // added in this order.
            for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it)
                stack.push_back(it->get());
        }
        // A fitting solve goes on without constraints, as the target size still has to be solved
        // for.
        if (found.empty() && !fitting_) return false;

        // The top view must be item 0: apply() skips that index, and rootSize() and the fitting
        // equations refer to it.
        addItem(&top_);
        for (auto [c, holder] : found) {
            auto first = c->firstItem();
            auto second = c->hasSecondItem() ? c->secondItem() : nullptr;
            const int h = addItem(holder);
            const int a = first ? addItem(first.get()) : -1;
            const int b = second ? addItem(second.get()) : -1;
            // Climbs the parent indices up to the holder; the holder itself counts as inside. An
            // index of -1, for a view that is gone or not below the top view, fails at once.
            auto inside = [&](int i) {
                for (; i >= 0; i = items_[i].parent)
                    if (i == h) return true;
                return false;
            };
            if (!inside(a) || (c->hasSecondItem() && !inside(b))) {
                // The platform drops a constraint when one of its views leaves the holder's subtree.
                if (!fitting_ && h >= 0) stale_.push_back(c->shared_from_this());
                continue;
            }
            Equation e;
            e.relation = c->relation();
            e.priority = c->priority();
            e.source = c;
            // Everything moves to the left side. For b.left == a.right + 8 the terms are left(b) -
            // left(a) - width(a) and the constant is -8, which together must equal 0.
            appendAttribute(e, a, c->firstAttribute(), 1);
            if (second) appendAttribute(e, b, c->secondAttribute(), -c->multiplier());
            e.constant = -c->constant();
            constraints_.push_back(std::move(e));
        }
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (item.fixed) continue;
            // A negative dimension means the view has no natural size on that axis. Only views
            // that constraints brought into items_ are asked, and fixed ones are skipped since
            // their size is pinned anyway.
            const Size intrinsic = item.view->intrinsicContentSize();
            if (intrinsic.width >= 0)
                constraints_.push_back(pinEquation(int(i), kWidth, intrinsic.width, kIntrinsicPriority));
            if (intrinsic.height >= 0)
                constraints_.push_back(pinEquation(int(i), kHeight, intrinsic.height, kIntrinsicPriority));
        }
        if (fitting_) {
            // The target is only a weak wish at priority 50: the constraints and natural sizes
            // above that are added before it and win over it.
            constraints_.push_back(pinEquation(0, kWidth, target_.width, layoutPriority::fittingSizeLevel));
            constraints_.push_back(pinEquation(0, kHeight, target_.height, layoutPriority::fittingSizeLevel));
        }
        // Required ones keep their order; the rest follow by priority.
        auto byPriority = [](const Equation& x, const Equation& y) { return x.priority > y.priority; };
        if (!std::is_sorted(constraints_.begin(), constraints_.end(), byPriority)) {
            // Stable, so that equations of equal priority keep the order they were found in and
            // the same tree gives the same answer at each pass.
            std::stable_sort(constraints_.begin(), constraints_.end(), byPriority);
        }
        return true;
    }

    // Starts with equalities alone and adds only the inequalities the answer violates. For width
    // >= 100 against a natural width of 60, the first round yields 60 - 100 = -40, so the
    // inequality is enforced as width == 100. It comes before the natural size if its priority is
    // higher, and the next round gives 100. Once enforced, an inequality stays so for the rest of
    // this solve.
    void solve() {
        system_ = &w_.system;
        for (int round = 0; round < kMaxInequalityRounds; ++round) {
            solveOnce();
            bool enforcedMore = false;
            for (auto& e : constraints_) {
                if (e.relation == LayoutRelation::equal || e.enforced) continue;
                double value = e.constant;
                for (const Term& t : e.span()) value += t.coefficient * system_->value(t.variable);
                const bool violated = e.relation == LayoutRelation::greaterThanOrEqual
                                          ? value < -kInequalityEpsilon
                                          : value > kInequalityEpsilon;
                if (violated) e.enforced = enforcedMore = true;
            }
            if (!enforcedMore) break;
        }
        // Keep the answer and give the system back before any view moves (moving may lay out again).
        values_.resize(items_.size() * 4);
        for (std::size_t v = 0; v < values_.size(); ++v)
            values_[v] = system_->value(LinearSystem::Variable(v));
        system_ = nullptr;
        // Runs before any view moves, while the plain constraint pointers are still backed by the
        // views that hold them.
        reportProblems();
    }

    // Moves the views strictly inside `start` to their solved geometry, parents before children.
    void apply(View& start) {
        const bool whole = &start == &top_;
        for (std::size_t i = 1; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (item.fixed) continue;
            View& v = *item.view;
            // The solve covers the whole tree, but a pass started lower down moves only its own
            // subtree.
            if (!whole && (&v == &start || !v.isDescendant(start))) continue;
            const Item& parent = items_[item.parent];
            const Rect parentBounds = parent.view->bounds();
            const double w = value(int(i), kWidth), h = value(int(i), kHeight);
            // Values are in root space while a view is placed in its parent's bounds space. With
            // the child's left at 30, the parent's at 20 and a bounds origin of 0, x is 10; a
            // width of 40 and a centred anchor then put the centre at 30.
            const double x = value(int(i), kLeft) - value(item.parent, kLeft) + parentBounds.origin.x;
            const double y = value(int(i), kTop) - value(item.parent, kTop) + parentBounds.origin.y;
            const Rect bounds = v.bounds();
            if (std::abs(bounds.size.width - w) > kGeometryEpsilon ||
                std::abs(bounds.size.height - h) > kGeometryEpsilon) {
                // Keeps the bounds origin, so a scrolled view does not jump when it is resized.
                v.setBounds({bounds.origin, {w, h}});
            }
            const Point anchor = v.layer().anchorPoint();
            const Point center{x + anchor.x * w, y + anchor.y * h};
            const Point now = v.center();
            if (std::abs(now.x - center.x) > kGeometryEpsilon ||
                std::abs(now.y - center.y) > kGeometryEpsilon) {
                v.setCenter(center);
            }
        }
    }

    Size rootSize() const { return {value(0, kWidth), value(0, kHeight)}; }

    // Called after apply(), because deactivating removes the constraint from its view and asks for
    // layout again. stale_ holds shared references, so the constraints survive until then.
    void dropStaleConstraints() {
        for (auto& c : stale_) c->setActive(false);
    }

  private:
    // Returns the view's index, adding its ancestors first, so that a parent's index is lower than
    // its child's. apply() relies on this to move parents first. A view whose chain of superviews
    // does not reach the top view gets -1 and is not added.
    int addItem(View* v) {
        if (auto it = index_.find(v); it != index_.end()) return it->second;
        int parent = -1;
        bool fixed = true;
        Rect frame = v->bounds();
        if (v != &top_) {
            auto superview = v->superview();
            if (!superview) return -1;
            parent = addItem(superview.get());
            if (parent < 0) return -1;
            fixed = v->translatesAutoresizingMaskIntoConstraints();
            frame = untransformedFrame(*v);
        } else if (fitting_) {
            // A fitting solve asks only for a size, so the root is measured from (0, 0) whatever
            // its scroll position.
            frame.origin = {};
        }
        Item item{v, parent, fixed, {frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}};
        // Shifts the frame from the parent's bounds space into root space. With a root whose
        // bounds origin is (0, 40), a child at y = 50 becomes 50 + 40 - 40 = 50, as root space is
        // the root's own bounds space.
        if (parent >= 0) {
            const Item& p = items_[parent];
            const Point offset = p.view->bounds().origin;
            item.current[kLeft] += p.current[kLeft] - offset.x;
            item.current[kTop] += p.current[kTop] - offset.y;
        }
        const int index = int(items_.size());
        items_.push_back(item);
        index_.emplace(v, index);
        return index;
    }

    // Matches the order in which solveOnce() creates the variables, four per item, and the layout
    // of values_.
    static LinearSystem::Variable variable(int item, Unknown u) { return item * 4 + u; }
    double value(int item, Unknown u) const { return values_[std::size_t(variable(item, u))]; }

    // Writes each attribute in terms of left, top, width and height: right is left + width, and
    // centerX is left + width / 2. The scale is 1 for the first item and the negated multiplier
    // for the second.
    static void appendAttribute(Equation& terms, int item, LayoutAttribute a, double scale) {
        switch (a) {
            case LayoutAttribute::left:
            case LayoutAttribute::leading:
                terms.push({variable(item, kLeft), scale});
                break;
            case LayoutAttribute::right:
            case LayoutAttribute::trailing:
                terms.push({variable(item, kLeft), scale});
                terms.push({variable(item, kWidth), scale});
                break;
            case LayoutAttribute::centerX:
                terms.push({variable(item, kLeft), scale});
                terms.push({variable(item, kWidth), scale / 2});
                break;
            case LayoutAttribute::width:
                terms.push({variable(item, kWidth), scale});
                break;
            case LayoutAttribute::top:
                terms.push({variable(item, kTop), scale});
                break;
            case LayoutAttribute::bottom:
                terms.push({variable(item, kTop), scale});
                terms.push({variable(item, kHeight), scale});
                break;
            case LayoutAttribute::centerY:
                terms.push({variable(item, kTop), scale});
                terms.push({variable(item, kHeight), scale / 2});
                break;
            case LayoutAttribute::height:
                terms.push({variable(item, kHeight), scale});
                break;
            case LayoutAttribute::notAnAttribute:
                break;
        }
    }

    static Equation pinEquation(int item, Unknown u, double value, LayoutPriority priority) {
        Equation e;
        e.push({variable(item, u), 1});
        e.constant = -value;
        e.priority = priority;
        return e;
    }

    void solveOnce() {
        LinearSystem& system = *system_;
        // Each round rebuilds the system, since newly enforced inequalities have to take their
        // place by priority among the equations. The problem lists restart too, so only the last
        // round's findings are reported.
        system.clear();
        for (std::size_t i = 0; i < items_.size() * 4; ++i) system.addVariable();
        broken_.clear();
        ambiguous_.clear();

        // Fixed geometry: the root, and views placed by their frames relative to their superview.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (!item.fixed) continue;
            if (item.parent < 0) {
                system.pin(variable(int(i), kLeft), item.current[kLeft]);
                system.pin(variable(int(i), kTop), item.current[kTop]);
                // When fitting, the root's size is the very thing to be found, so it stays open.
                if (!fitting_) {
                    system.pin(variable(int(i), kWidth), item.current[kWidth]);
                    system.pin(variable(int(i), kHeight), item.current[kHeight]);
                }
                continue;
            }
            const Item& p = items_[item.parent];
            // Tied to the parent and not pinned in root space, because the parent may itself be
            // moved by constraints. Child left 30 and parent left 20 give child - parent - 10 = 0.
            for (Unknown u : {kLeft, kTop}) {
                const Term terms[] = {{variable(int(i), u), 1}, {variable(item.parent, u), -1}};
                system.add(terms, -(item.current[u] - p.current[u]));
            }
            system.pin(variable(int(i), kWidth), item.current[kWidth]);
            system.pin(variable(int(i), kHeight), item.current[kHeight]);
        }

        for (const Equation& e : constraints_) {
            if (e.relation != LayoutRelation::equal && !e.enforced) continue;
            const auto outcome = system.add(e.span(), e.constant);
            // A lower priority may be broken without a word. Equations without a source, such as
            // natural sizes, have no constraint to name.
            if (outcome == LinearSystem::Outcome::conflict && e.priority >= layoutPriority::required &&
                e.source) {
                broken_.push_back(e.source);
            }
        }

        // Whatever is still free keeps its current value: sizes first, so an edge pinned on one side
        // moves the view rather than stretching it.
        for (Unknown u : {kWidth, kHeight, kLeft, kTop}) {
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (items_[i].fixed && !(fitting_ && i == 0)) continue;
                const auto var = variable(int(i), u);
                // Asked again for each variable, because an earlier pin can settle others. With
                // only the right edge fixed at 100, pinning the width at its current 40 determines
                // left as 60.
                if (system.isDetermined(var)) continue;
                system.pin(var, fitting_ && i == 0 ? 0 : items_[i].current[u]);
                if (i != 0) ambiguous_.emplace_back(int(i), u);
            }
        }
    }

    void reportProblems() {
        for (LayoutConstraint* c : broken_) {
            // Logged once per constraint until it is installed again or its constant or priority
            // changes, each of which clears the flag.
            if (c->reportedUnsatisfiable) continue;
            c->reportedUnsatisfiable = true;
            std::ostringstream line;
            line << "Unable to simultaneously satisfy constraints. Will attempt to recover by breaking "
                    "constraint "
                 << *c;
            foundation::log(line.str());
        }
        if (fitting_) return;
        static std::string lastAmbiguity;  // main thread only, like layout
        std::string message;
        if (!ambiguous_.empty()) {
            std::ostringstream line;
            line << "Ambiguous layout: nothing fixes";
            for (auto [i, u] : ambiguous_)
                line << " " << LayoutEngine::describe(items_[i].view) << "." << kUnknownNames[u];
            line << "; they keep their current values";
            message = line.str();
        }
        // Logs only when the text differs from the last one, so repeated passes stay quiet. A
        // layout without ambiguity empties the memory, and the same message can then appear again.
        if (message != lastAmbiguity) {
            if (!message.empty()) foundation::log(message);
            lastAmbiguity = message;
        }
    }

    View& top_;
    bool fitting_;
    Size target_;
    WorkspaceLease lease_;
    // Members are initialised in the order they are declared, so lease_ must stay above this
    // reference, and this one above the references into the workspace.
    Workspace& w_ = *lease_.workspace;
    std::vector<Item>& items_ = w_.items;
    std::unordered_map<View*, int>& index_ = w_.index;
    std::vector<Equation>& constraints_ = w_.constraints;
    std::vector<double>& values_ = w_.values;  // the solution
    std::vector<std::shared_ptr<LayoutConstraint>> stale_;
    std::vector<LayoutConstraint*> broken_;
    std::vector<std::pair<int, Unknown>> ambiguous_;
    LinearSystem* system_ = nullptr;  // while solving
};

}  // namespace

void LayoutEngine::install() {
    // A static local is initialised once, even with several threads, so further calls cost almost
    // nothing.
    static const bool installed = [] {
        View::setConstraintSolver([](View& root) { LayoutEngine::solve(root); });
        return true;
    }();
    (void)installed;
}

void LayoutEngine::solve(View& root) {
    // Moving views can run other code that lets go of the root; this reference keeps it alive to
    // the end of the pass.
    auto keep = root.shared_from_this();
    View* top = &root;
    // Solves from the topmost view, because constraints held by an ancestor can also place views
    // inside `root`.
    for (auto s = root.superview(); s; s = s->superview()) top = s.get();
    Solver solver(*top, false, {});
    if (!solver.collect()) return;
    solver.solve();
    solver.apply(root);
    solver.dropStaleConstraints();
}

Size LayoutEngine::fittingSize(View& view, Size target) {
    Solver solver(view, true, target);
    // The result can be ignored, since collect() returns true whenever it is fitting. No view is
    // moved and no constraint is dropped here.
    solver.collect();
    solver.solve();
    return solver.rootSize();
}

std::string LayoutEngine::describe(const View* view) {
    if (!view) return "(none)";
    if (!view->accessibilityIdentifier().empty()) return view->accessibilityIdentifier();
    std::ostringstream s;
    s << "View@" << static_cast<const void*>(view);
    return s.str();
}

}  // namespace tarvo::ui
