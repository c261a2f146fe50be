/*
 * Keeps linear equations solved by elimination as they arrive. A variable is either free or basic,
 * and a basic one's row is written over free variables alone. Adding an equation rewrites it over
 * the free variables, solves it for one of them and substitutes that one into the rows that used
 * it, so reading a value needs no further solving. A basic row's terms and the usedBy lists of its
 * free variables must mirror each other.
 */
#include "tarvo/platform/ui/LinearSystem.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui {

namespace {
constexpr double kCoefficientEpsilon = 1e-9;
// Layout values are points; a thousandth of one is agreement.
constexpr double kConstantEpsilon = 1e-3;
}  // namespace

LinearSystem::Variable LinearSystem::addVariable() {
    if (count_ == rows_.size()) {
        rows_.emplace_back();
        scratch_.push_back(0);
        touched_.push_back(0);
    } else {
        // A row kept across clear() still holds its old terms and usedBy; stale users would skew
        // the pivot choice and lead substitution into unrelated rows.
        Row& row = rows_[count_];
        row.basic = false;
        row.terms.clear();
        row.constant = 0;
        row.usedBy.clear();
    }
    return static_cast<Variable>(count_++);
}

void LinearSystem::clear() {
    count_ = 0;
    for (Variable v : touchedList_) touched_[v] = 0;
    touchedList_.clear();
}

void LinearSystem::accumulate(Variable variable, double coefficient) {
    if (!touched_[variable]) {
        touched_[variable] = 1;
        touchedList_.push_back(variable);
        scratch_[variable] = 0;
    }
    scratch_[variable] += coefficient;
}

void LinearSystem::removeUse(Variable freeVariable, Variable basic) {
    auto& used = rows_[freeVariable].usedBy;
    auto it = std::find(used.begin(), used.end(), basic);
    if (it != used.end()) {
        *it = used.back();
        used.pop_back();
    }
}

LinearSystem::Outcome LinearSystem::pin(Variable variable, double value) {
    const Term term{variable, 1};
    return add(std::span<const Term>(&term, 1), -value);
}

LinearSystem::Outcome LinearSystem::add(std::span<const Term> terms, double constant) {
    // Rewrite the equation over free variables only.
    double k = constant;
    for (const Term& t : terms) {
        if (t.coefficient == 0) continue;
        const Row& row = rows_[t.variable];
        if (row.basic) {
            k += t.coefficient * row.constant;
            for (const Term& u : row.terms) accumulate(u.variable, t.coefficient * u.coefficient);
        } else {
            accumulate(t.variable, t.coefficient);
        }
    }
    std::vector<Term>& reduced = reduced_;
    reduced.clear();
    for (Variable v : touchedList_) {
        // Coefficients that cancelled, as in x - x, are dropped so that rounding residue does not
        // become a pivot and a divisor. Resetting the flags makes the next add() start its sums
        // from zero.
        if (std::abs(scratch_[v]) > kCoefficientEpsilon) reduced.push_back({v, scratch_[v]});
        touched_[v] = 0;
    }
    touchedList_.clear();

    // With no free variable left, k is the amount by which the equation misses: 0.0005 is
    // redundant, 0.5 is a conflict. No row has been written yet at this point.
    if (reduced.empty()) return std::abs(k) <= kConstantEpsilon ? Outcome::redundant : Outcome::conflict;

    // Solve for the free variable that the fewest rows mention, so substitution stays cheap.
    std::size_t pivotIndex = 0;
    for (std::size_t i = 1; i < reduced.size(); ++i) {
        const auto uses = rows_[reduced[i].variable].usedBy.size();
        const auto best = rows_[reduced[pivotIndex].variable].usedBy.size();
        if (uses < best ||
            (uses == best && std::abs(reduced[i].coefficient) > std::abs(reduced[pivotIndex].coefficient))) {
            pivotIndex = i;
        }
    }
    const Variable pivot = reduced[pivotIndex].variable;
    const double a = reduced[pivotIndex].coefficient;
    std::vector<Term>& solved = solved_;
    solved.clear();
    for (std::size_t i = 0; i < reduced.size(); ++i) {
        // Given 2x + 4y - 10 == 0 with y as pivot, a is 4 and k is -10, so y = -0.5x + 2.5.
        if (i != pivotIndex) solved.push_back({reduced[i].variable, -reduced[i].coefficient / a});
    }
    const double solvedConstant = -k / a;

    // Substitute the pivot into every solved row that depended on it.
    std::vector<Variable>& users = users_;
    // Copied because the pivot stops being free: its own list must end up empty while the loop
    // still needs the entries.
    users.assign(rows_[pivot].usedBy.begin(), rows_[pivot].usedBy.end());
    rows_[pivot].usedBy.clear();
    for (Variable b : users) {
        Row& row = rows_[b];
        auto it = std::find_if(row.terms.begin(), row.terms.end(),
                               [&](const Term& t) { return t.variable == pivot; });
        if (it == row.terms.end()) continue;
        const double c = it->coefficient;
        *it = row.terms.back();
        row.terms.pop_back();
        // With y = -0.5x + 2.5, a row z = 2y + 1 has c = 2 and becomes z = -x + 6.
        row.constant += c * solvedConstant;
        for (const Term& s : solved) {
            auto same = std::find_if(row.terms.begin(), row.terms.end(),
                                     [&](const Term& t) { return t.variable == s.variable; });
            if (same == row.terms.end()) {
                row.terms.push_back({s.variable, c * s.coefficient});
                rows_[s.variable].usedBy.push_back(b);
            } else {
                same->coefficient += c * s.coefficient;
                // A term that cancels must leave both the row and usedBy, or isDetermined() would
                // see a dependency that is gone.
                if (std::abs(same->coefficient) <= kCoefficientEpsilon) {
                    *same = row.terms.back();
                    row.terms.pop_back();
                    removeUse(s.variable, b);
                }
            }
        }
    }

    Row& row = rows_[pivot];
    row.basic = true;
    row.terms.assign(solved.begin(), solved.end());
    row.constant = solvedConstant;
    for (const Term& s : row.terms) rows_[s.variable].usedBy.push_back(pivot);
    return Outcome::added;
}

bool LinearSystem::isDetermined(Variable variable) const {
    const Row& row = rows_[variable];
    return row.basic && row.terms.empty();
}

double LinearSystem::value(Variable variable) const {
    const Row& row = rows_[variable];
    return row.basic ? row.constant : 0;
}

}  // namespace tarvo::ui
