#include "tarvo/platform/foundation/Calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tarvo::foundation {
namespace {

// Runs each test in a fixed zone five hours behind UTC (a POSIX rule, so no zone database is needed)
// and leaves the wall clock and the cached values as it found them.
class CalendarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
        ::setenv("TZ", "<-05>5", 1);
        ::tzset();
        Calendar::setNowForTesting(std::nullopt);
        Calendar::forgetCachedValuesForTesting();
    }
    void TearDown() override {
        Calendar::setNowForTesting(std::nullopt);
        Calendar::forgetCachedValuesForTesting();
        if (savedTz_) {
            ::setenv("TZ", savedTz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::optional<std::string> savedTz_;
};

TEST_F(CalendarTest, ComponentsBecomeLocalDatesWithOverflowNormalised) {
    struct Case {
        DateComponents given;
        DateComponents normalised;
    };
    const Case cases[] = {
        {{2026, 12, 12, 0, 0, 0}, {2026, 12, 12, 0, 0, 0}},
        {{2026, 13, 1, 0, 0, 0}, {2027, 1, 1, 0, 0, 0}},   // December + 1
        {{2026, 0, 1, 0, 0, 0}, {2025, 12, 1, 0, 0, 0}},   // month 0
        {{2026, 25, 1, 0, 0, 0}, {2028, 1, 1, 0, 0, 0}},   // two years on
        {{2028, 2, 30, 0, 0, 0}, {2028, 3, 1, 0, 0, 0}},   // leap year
        {{2026, 1, 31, 24, 0, 0}, {2026, 2, 1, 0, 0, 0}},  // hour overflow
    };
    for (const auto& c : cases) {
        const Date date = Calendar::dateFromComponents(c.given);
        EXPECT_EQ(Calendar::componentsFromDate(date), c.normalised)
            << c.given.year << "-" << c.given.month << "-" << c.given.day;
    }
    // Local midnight of 2027-01-01 in a zone five hours behind UTC is 05:00 UTC.
    EXPECT_EQ(Calendar::dateFromComponents({2026, 13, 1}).timeIntervalSince1970, 1798779600.0);
}

TEST_F(CalendarTest, NowFollowsTheSystemClockUntilPinned) {
    using namespace std::chrono;
    const double before = duration<double>(system_clock::now().time_since_epoch()).count();
    const double read = Calendar::now().timeIntervalSince1970;
    const double after = duration<double>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);

    const Date pinned = Calendar::dateFromComponents({2030, 6, 15, 12, 0, 0});
    Calendar::setNowForTesting(pinned);
    EXPECT_EQ(Calendar::now(), pinned);
    Calendar::setNowForTesting(std::nullopt);
    EXPECT_GE(Calendar::now().timeIntervalSince1970, after);
}

TEST_F(CalendarTest, CurrentYearAndMonthAreReadOncePerProcessUntilForgotten) {
    Calendar::setNowForTesting(Calendar::dateFromComponents({2026, 12, 31, 23, 59, 0}));
    EXPECT_EQ(Calendar::currentYear(), 2026);
    EXPECT_EQ(Calendar::currentMonth(), 12);

    // A new pin does not change what was already read...
    Calendar::setNowForTesting(Calendar::dateFromComponents({2027, 1, 1, 0, 1, 0}));
    EXPECT_EQ(Calendar::currentYear(), 2026);
    EXPECT_EQ(Calendar::currentMonth(), 12);

    // ...until the cached values are forgotten.
    Calendar::forgetCachedValuesForTesting();
    EXPECT_EQ(Calendar::currentYear(), 2027);
    EXPECT_EQ(Calendar::currentMonth(), 1);
}

TEST_F(CalendarTest, DatesCompareAndShift) {
    const Date a{100.0};
    EXPECT_LT(a, a.addingTimeInterval(0.5));
    EXPECT_EQ(a.addingTimeInterval(-100.0), Date{});
}

}  // namespace
}  // namespace tarvo::foundation
