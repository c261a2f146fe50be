/*
 * Turns dates into local calendar fields and back, and serves the current date from a clock that
 * can be pinned. One process-wide state holds the pin and the cached components, and its mutex
 * guards both. The public readers take the lock and hand the state to the "Locked" helpers, while
 * the two conversions use neither state nor lock.
 */
#include "tarvo/platform/foundation/Calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace tarvo::foundation {

namespace {

struct CalendarState {
    std::mutex mutex;
    std::optional<Date> pinnedNow;
    std::optional<DateComponents> cachedToday;  // what currentYear()/currentMonth() read first
};

CalendarState& state() {
    static CalendarState s;
    return s;
}

Date systemNow() {
    using namespace std::chrono;
    return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

Date nowLocked(CalendarState& s) {
    return s.pinnedNow ? *s.pinnedNow : systemNow();
}

// The caller holds s.mutex, which is not recursive, so this calls nowLocked() rather than
// Calendar::now(). Year and month come from one cached reading and cannot straddle a New Year.
const DateComponents& todayLocked(CalendarState& s) {
    if (!s.cachedToday) s.cachedToday = Calendar::componentsFromDate(nowLocked(s));
    return *s.cachedToday;
}

}  // namespace

Date Calendar::now() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return nowLocked(s);
}

void Calendar::setNowForTesting(std::optional<Date> date) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.pinnedNow = date;
}

void Calendar::forgetCachedValuesForTesting() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.cachedToday.reset();
}

Date Calendar::dateFromComponents(const DateComponents& c) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;  // mktime normalises months outside 0-11 into the neighbouring years
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    tm.tm_isdst = -1;  // let the time zone decide whether summer time applies
    const std::time_t t = std::mktime(&tm);
    return Date{static_cast<double>(t)};
}

DateComponents Calendar::componentsFromDate(Date date) {
    // floor() keeps times before 1970 in the right second: -0.5 becomes -1, where a plain cast
    // would give 0.
    const auto t = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970));
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateComponents{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int Calendar::currentYear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return todayLocked(s).year;
}

int Calendar::currentMonth() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return todayLocked(s).month;
}

}  // namespace tarvo::foundation
