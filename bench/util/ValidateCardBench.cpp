/*
 * Times three card checks over one shared list of numbers. Each benchmark fetches the list before
 * its loop, then takes one number per iteration and starts over at the end, so a reported time is
 * an average over the mix and not the cost of one entry. Items processed equal iterations, so
 * items per second reads as numbers checked per second.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tarvo/util/ValidateCard.h"

namespace {

// What a card field sees: valid numbers of every brand, typed with blanks, mistyped, too short, too long,
// with letters, and the partial numbers of each keystroke.
const std::vector<std::string>& mixedNumbers() {
    // Built on the first call, which comes before a timed loop, and then shared. The loops read
    // entry 0 without a size check, so the list must not become empty.
    static const std::vector<std::string> numbers = {
        "4111111111111111",
        "5555555555554444",
        "378282246310005",
        "6011000000000004",
        "3528000000000000007",
        "30569309025904",
        "4026000000000002",
        "9604100000000009",
        "5254740000000003",
        "2221000000000009",
        "6271000000000009",
        "500000000009",
        "4111 1111 1111 1111",
        "4111111111111112",
        "4111-1111-1111-1111",
        "4111a11111111111",
        "41111",
        "4",
        "",
        "9300000000000000005",
        "123456789012345678901234567890",
        "4111\u00A01111\u00A01111\u00A01111",
        "7000000000000005",
        "411111111111",
    };
    return numbers;
}

void BM_validateMixed(benchmark::State& state) {
    const auto& numbers = mixedNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvo::ValidateCard::validate(numbers[i]));
        // Wraps by comparison, which keeps a division out of the timed loop: with 24 entries, i
        // goes from 23 to 24 and back to 0.
        if (++i == numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_validateMixed);

void BM_validateWithMerchantBrands(benchmark::State& state) {
    const auto& numbers = mixedNumbers();
    // Made outside the loop so that its allocation is not timed.
    const std::vector<tarvo::CreditCardType> accepted = {tarvo::CreditCardType::Visa,
                                                         tarvo::CreditCardType::MasterCard,
                                                         tarvo::CreditCardType::AmericanExpress};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvo::ValidateCard::validate(numbers[i], true, true, true, accepted));
        if (++i == numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_validateWithMerchantBrands);

void BM_typeCheckingPrefixOnly(benchmark::State& state) {
    const auto& numbers = mixedNumbers();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarvo::ValidateCard::typeCheckingPrefixOnly(numbers[i]));
        if (++i == numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_typeCheckingPrefixOnly);

}  // namespace

BENCHMARK_MAIN();
