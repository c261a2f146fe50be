#pragma once

#include <optional>

namespace tarvo::foundation {

// A point in wall-clock time: seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double timeIntervalSince1970 = 0.0;

    Date addingTimeInterval(double seconds) const { return Date{timeIntervalSince1970 + seconds}; }
    friend auto operator<=>(const Date&, const Date&) = default;
};

// A calendar date and time of day; fields out of range are normalised when turned into a Date
// (month 13 is January of the next year, month 0 December of the year before).
struct DateComponents {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

// The Gregorian calendar in the process's local time zone, over a wall clock that tests can pin.
// Unlike foundation::Clock (the run loop's monotonic time) this is the date a person reads.
class Calendar {
  public:
    // The wall clock: the pinned date when a test pinned one, otherwise the system's real time.
    static Date now();

    // Pins (or, with nullopt, releases) the wall clock. Values computed once per process, such as
    // currentYear(), keep what they read first: pin before the first read, or call
    // forgetCachedValuesForTesting() after pinning.
    static void setNowForTesting(std::optional<Date> date);

    // Forgets the once-per-process values, so the next read computes them again from now().
    static void forgetCachedValuesForTesting();

    // The date of the given components in the local time zone, out-of-range fields normalised.
    static Date dateFromComponents(const DateComponents& components);

    // The local calendar components of a date.
    static DateComponents componentsFromDate(Date date);

    // The current year (four digits) and month (1-12), each read once per process.
    static int currentYear();
    static int currentMonth();
};

}  // namespace tarvo::foundation
