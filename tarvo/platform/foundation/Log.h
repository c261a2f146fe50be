#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarvo::foundation {

// Where log lines go. The default writes each line to stdout; tests swap it to capture lines.
using LogSink = std::function<void(const std::string& line)>;

// Replaces the sink and returns the previous one. An empty sink restores stdout.
LogSink setLogSink(LogSink sink);

// Installs a sink that drops every line and returns the previous one. Until another sink is set,
// logWanted() is false, so callers may skip the work of building costly lines.
LogSink discardLog();
bool logWanted();

// Also shows every line to `observer`, whatever the sink (one that discards included), and returns the
// previous observer; an empty one stops it. For checks that watch the whole log while sinks come and go.
LogSink setLogObserver(LogSink observer);

// Writes one finished line to the current sink.
void logLine(const std::string& line);

namespace detail {
template <typename T>
void appendLogItem(std::ostringstream& out, const T& item) {
    if constexpr (std::is_same_v<T, bool>) {
        out << (item ? "true" : "false");
    } else {
        out << item;
    }
}
}  // namespace detail

// One line per call, items joined by one blank (like the platform's print).
template <typename... Items>
void log(const Items&... items) {
    std::ostringstream out;
    bool first = true;
    ((out << (first ? "" : " "), detail::appendLogItem(out, items), first = false), ...);
    logLine(out.str());
}

// Captures every line logged while it lives; restores the previous sink afterwards.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

  private:
    struct State;
    std::shared_ptr<State> state_;
    LogSink previous_;
};

}  // namespace tarvo::foundation
