#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tarvo::ui {

// An incremental system of linear equalities over numbered variables, kept solved as it grows: every
// equation added either determines one more variable in terms of the still free ones, repeats what is
// already known (redundant), or contradicts it (conflict, and the system is left unchanged). The layout
// engine adds constraints in priority order and then pins whatever is left free.
//
// Sparse: each solved variable keeps a short row of the free variables it depends on, so trees of
// constraints that relate each view to a neighbour cost little more than their number.
class LinearSystem {
  public:
    using Variable = int;
    struct Term {
        Variable variable;
        double coefficient;
    };
    enum class Outcome { added, redundant, conflict };

    Variable addVariable();
    std::size_t variableCount() const { return count_; }

    // Adds `sum(terms) + constant == 0`.
    Outcome add(std::span<const Term> terms, double constant);
    // Adds `variable == value`.
    Outcome pin(Variable variable, double value);

    // Whether the equations so far fix the variable to one value.
    bool isDetermined(Variable variable) const;
    // The variable's value with every still free variable taken as 0.
    double value(Variable variable) const;

    // Forgets every variable and equation, keeping the memory for the next system.
    void clear();

  private:
    struct Row {
        bool basic = false;       // solved: value = constant + sum(terms)
        std::vector<Term> terms;  // free variables only
        double constant = 0;
        std::vector<Variable> usedBy;  // solved variables whose rows mention this (free) one
    };

    void accumulate(Variable variable, double coefficient);
    void removeUse(Variable freeVariable, Variable basic);

    std::vector<Row> rows_;  // the first `count_` are in use
    std::size_t count_ = 0;
    // Scratch of `add`: a dense accumulator and the variables it touched.
    std::vector<double> scratch_;
    std::vector<char> touched_;
    std::vector<Variable> touchedList_;
    std::vector<Term> reduced_;
    std::vector<Term> solved_;
    std::vector<Variable> users_;
};

}  // namespace tarvo::ui
