/*
 * Masks each line, then passes it to the observer and to the current sink, or to stdout when no
 * sink is set. Sink and observer are process-wide and guarded by one mutex; the discard flag is
 * atomic, so logWanted() takes no lock. A capture is a sink that appends to its own shared state.
 */
#include "tarvo/platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "tarvo/platform/foundation/LogMasking.h"

namespace tarvo::foundation {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
LogSink& currentObserver() {
    static LogSink observer;
    return observer;
}

std::atomic<bool>& discarding() {
    static std::atomic<bool> flag{false};
    return flag;
}

LogSink replaceSink(LogSink sink, bool discard) {
    std::lock_guard lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    discarding().store(discard, std::memory_order_relaxed);
    return previous;
}
}  // namespace

LogSink setLogSink(LogSink sink) {
    return replaceSink(std::move(sink), false);
}

LogSink discardLog() {
    return replaceSink([](const std::string&) {}, true);
}

LogSink setLogObserver(LogSink observer) {
    std::lock_guard lock(sinkMutex());
    return std::exchange(currentObserver(), std::move(observer));
}

bool logWanted() {
    return !discarding().load(std::memory_order_relaxed);
}

void logLine(const std::string& rawLine) {
    // A card number must never reach a sink, whatever text it hides in.
    const std::string line = maskCardNumbersInText(rawLine);
    LogSink sink, observer;
    {
        // Both are copied under the lock and called after it is released, so a sink may itself log
        // or replace the sink without deadlocking.
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
        observer = currentObserver();
    }
    if (observer) observer(line);
    if (sink) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // The sink shares ownership of the state, because a copy taken by logLine on another thread
    // may still run after the capture is destroyed.
    previous_ = setLogSink([state = state_](const std::string& line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    // Captures that overlap must end in reverse order of creation, since each puts back the sink
    // it found.
    setLogSink(std::move(previous_));
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& line : state_->lines) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace tarvo::foundation
