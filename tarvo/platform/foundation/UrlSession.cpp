#include "tarvo/platform/foundation/UrlSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/GuardedCall.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/WakeSignal.h"

namespace tarvo::foundation {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareDeleter {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using ShareHandle = std::unique_ptr<CURLSH, ShareDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

bool isTokenChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A header whose name is not a token or whose value holds a line break or NUL would let one field
// smuggle others into the request.
std::optional<std::string> invalidHeaderField(const UrlRequest::HeaderFields& headers) {
    for (const auto& [name, value] : headers) {
        if (name.empty()) return std::string("invalid header field name");
        for (unsigned char c : name) {
            if (!isTokenChar(c)) return "invalid header field name: " + name.substr(0, 64);
        }
        for (unsigned char c : value) {
            if (c == '\r' || c == '\n' || c == '\0') return "invalid value for header field " + name;
        }
    }
    return std::nullopt;
}

long milliseconds(double seconds) {
    if (!(seconds > 0)) return 1;
    const double ms = std::ceil(seconds * 1000.0);
    return ms > 2e9 ? 2000000000L : static_cast<long>(ms);
}

// Whether curl, reading a Content-Length value, finds a number past what it can hold: it then takes the
// reply as one of no known length. Its reading: blanks, an optional '+', digits; what follows is ignored.
bool lengthPastCurlsRange(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    const std::string_view digits = value.substr(0, value.find_first_not_of("0123456789"));
    std::int64_t length = 0;
    return !digits.empty() && std::from_chars(digits.data(), digits.data() + digits.size(), length).ec ==
                                  std::errc::result_out_of_range;
}

// A Content-Length list member as the number curl reads in it ('+' and leading zeros dropped), so that
// two spellings of one length compare equal; anything that is not a number stays as it is.
std::string lengthMember(std::string_view member) {
    std::string_view digits = member.starts_with('+') ? member.substr(1) : member;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::string(member);
    const auto first = digits.find_first_not_of('0');
    return std::string(first == std::string_view::npos ? std::string_view("0") : digits.substr(first));
}

// The reply as it arrives: the final response's header fields and its body, up to a limit. Every body
// curl reads is held to the limit, a followed redirect's too: curl reads that one through, only to drop
// it, so that the connection can be reused. A body is refused as soon as it is known to be too large:
// when its head declares a larger length, before any of it is read, and otherwise as soon as the bytes
// received pass the limit. A head whose Content-Length values differ is refused: where its body ends
// is unknown, yet curl would go by one of them and keep the connection. A refused transfer fails, and
// curl closes the connection of a transfer that failed, so nothing after the refused head is read.
struct ReplySink {
    enum class Refusal { none, tooLarge, lengthsDiffer };

    CURL* easy = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    Data data;
    UrlRequest::HeaderFields fields;
    size_t limit = 0;
    Refusal refusal = Refusal::none;
    bool headOnly = false;  // HEAD: no body follows any head
    // Of the response whose head is arriving.
    bool chunked = false;  // a transfer coding decides where the body ends, whatever length is declared
    bool lengthPastRange = false;
    std::optional<std::string> length;  // its first Content-Length value
    bool lengthsDiffer = false;

    void startResponse() {
        fields.clear();  // a new response (after an interim one or a redirect) starts over
        chunked = lengthPastRange = lengthsDiffer = false;
        length.reset();
    }

    void noteField(std::string_view name, std::string_view value) {
        if (headerNameEquals(name, "Transfer-Encoding")) chunked = true;
        if (!headerNameEquals(name, "Content-Length")) return;
        if (lengthPastCurlsRange(value)) lengthPastRange = true;
        // A field may list the length more than once: every value, in every field, must be the same.
        while (!value.empty()) {
            const auto comma = value.find(',');
            std::string_view member = value.substr(0, comma);
            value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
            while (!member.empty() && (member.front() == ' ' || member.front() == '\t'))
                member.remove_prefix(1);
            while (!member.empty() && (member.back() == ' ' || member.back() == '\t'))
                member.remove_suffix(1);
            if (member.empty()) continue;
            std::string number = lengthMember(member);
            if (!length) {
                length = std::move(number);
            } else if (*length != number) {
                lengthsDiffer = true;
            }
        }
    }

    // At the end of a head: whether the body it announces, which curl reads whether it is the final
    // reply's or a followed redirect's, cannot be taken: its lengths differ, or the one declared is over
    // the limit.
    // The status and the length are taken from curl, which has read them from this head by the time its
    // blank line arrives: a head is judged by what curl will go by, however the head spells them.
    Refusal judgeHead() const {
        if (headOnly) return Refusal::none;
        long status = 0;
        curl_off_t declared = -1;
        if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) != CURLE_OK)
            return Refusal::none;
        if (status < 200 || status == 204 || status == 304) return Refusal::none;  // no body follows
        // Without a transfer coding the length frames the body: lengths that differ leave its end unknown.
        if (lengthsDiffer && !chunked) return Refusal::lengthsDiffer;
        if (declared >= 0)
            return static_cast<std::uint64_t>(declared) > limit ? Refusal::tooLarge : Refusal::none;
        // Curl knows no length: none was sent, a transfer coding frames the body, or the one declared is
        // past what curl can hold, which no limit allows.
        return lengthPastRange && !chunked ? Refusal::tooLarge : Refusal::none;
    }
};

// Curl's callbacks are C: nothing may be thrown through them, so a failure answers 0 (abort).
size_t writeBody(char* ptr, size_t size, size_t count, void* userdata) noexcept {
    auto* sink = static_cast<ReplySink*>(userdata);
    const size_t length = size * count;
    if (length > sink->limit - sink->data.size()) {
        sink->refusal = ReplySink::Refusal::tooLarge;
        return 0;
    }
    try {
        sink->data.insert(sink->data.end(), ptr, ptr + length);
    } catch (...) {
        return 0;
    }
    return length;
}

// `received` is how much of the body being read has arrived, counted before curl hands it on or, for a
// redirect it follows, drops it (a transfer coding's framing not included): the body that never reaches
// writeBody is held to the limit here. Curl starts the count again for each response.
int transferProgress(void* userdata, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) noexcept {
    auto* sink = static_cast<ReplySink*>(userdata);
    if (sink->cancelled && sink->cancelled->load()) return 1;
    if (received > 0 && static_cast<std::uint64_t>(received) > sink->limit) {
        sink->refusal = ReplySink::Refusal::tooLarge;
        return 1;
    }
    return 0;
}

size_t writeHeader(char* ptr, size_t size, size_t count, void* userdata) noexcept try {
    auto* sink = static_cast<ReplySink*>(userdata);
    std::string_view line(ptr, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        sink->startResponse();
        return size * count;
    }
    if (line.empty()) {
        // The head is complete: a body declared too large, or with lengths that differ, is refused
        // before any of it is read.
        sink->refusal = sink->judgeHead();
        return sink->refusal == ReplySink::Refusal::none ? size * count : 0;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    sink->noteField(line.substr(0, colon), value);
    sink->fields.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return size * count;
} catch (...) {
    return 0;
}

}  // namespace

namespace {

UrlSessionResult failure(UrlError::Kind kind, std::string text, int code = 0) {
    UrlSessionResult result;
    result.error = UrlError{kind, code, std::move(text)};
    return result;
}

UrlSessionResult cancelledResult() {
    return failure(UrlError::Kind::cancelled, "cancelled");
}

UrlSessionResult timedOutResult() {
    return failure(UrlError::Kind::timedOut, "The request timed out.", CURLE_OPERATION_TIMEDOUT);
}

using SteadyClock = std::chrono::steady_clock;

// A time-out in seconds from `start`; time_point::max() for one too long to represent.
SteadyClock::time_point deadlineAfter(SteadyClock::time_point start, double seconds) {
    constexpr double kLongest = 365.0 * 24 * 3600;
    if (std::isnan(seconds) || seconds <= 0) return start;
    if (seconds > kLongest) return SteadyClock::time_point::max();
    return start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

// A completion the session cannot run on a worker (the task was never resumed, its session is gone
// or being torn down) goes to the main run loop with a cancelled error.
void postCancelled(UrlSession::CompletionHandler completion) noexcept {
    if (!completion) return;
    try {
        RunLoop::main().post([completion = std::move(completion)] {
            runGuarded("UrlSession completion", [&] { completion(cancelledResult()); });
        });
    } catch (...) {
    }
}

}  // namespace

struct UrlSessionDataTask::Shared {
    std::weak_ptr<UrlSession::Impl> session;
    UrlRequest request;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> resumed{false};
    // Set by resume() before the task is queued; read under the session's lock afterwards.
    SteadyClock::time_point resumedAt{};
    // When it joined the session's queue to wait for a worker; read under the session's lock.
    SteadyClock::time_point queuedAt{};
    double timeoutSeconds = 0;
    // The transfer's multi handle while it runs, so a cancel can wake its wait at once.
    std::mutex multiMutex;
    CURLM* multi = nullptr;

    explicit Shared(CompletionHandler handler) : completion_(std::move(handler)) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // The last reference to a task whose completion never ran (never resumed, or dropped by its
    // session): it still runs, once.
    ~Shared() { postCancelled(takeCompletion()); }

    // Cancels the task, wherever it is.
    void cancel();
    // Ends its transfer if one runs (the session's own teardown: it holds the session's lock).
    void cancelTransfer() {
        cancelled = true;
        std::lock_guard lock(multiMutex);
        if (multi) curl_multi_wakeup(multi);
    }

    // Whoever takes the completion runs it; it can be taken once.
    CompletionHandler takeCompletion() noexcept {
        std::lock_guard lock(completionMutex_);
        return std::exchange(completion_, CompletionHandler{});
    }

    // Runs the completion here, unless it already ran; nothing it throws goes further.
    void complete(UrlSessionResult result) noexcept {
        auto completion = takeCompletion();
        if (completion) runGuarded("UrlSession completion", [&] { completion(std::move(result)); });
    }

    SteadyClock::time_point deadline() const { return deadlineAfter(resumedAt, timeoutSeconds); }

  private:
    std::mutex completionMutex_;
    CompletionHandler completion_;
};

struct UrlSession::Impl : std::enable_shared_from_this<UrlSession::Impl> {
    using Task = UrlSessionDataTask::Shared;
    // A task that left the queue without a transfer (cancelled or timed out), with its result.
    using Ended = std::pair<std::shared_ptr<Task>, UrlSessionResult>;

    explicit Impl(Configuration configuration) : configuration_(std::move(configuration)) {
        initialiseCurlOnce();
        share_.reset(curl_share_init());
        if (share_) {
            curl_share_setopt(share_.get(), CURLSHOPT_LOCKFUNC, &Impl::lockShare);
            curl_share_setopt(share_.get(), CURLSHOPT_UNLOCKFUNC, &Impl::unlockShare);
            curl_share_setopt(share_.get(), CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(share_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        }
    }

    ~Impl() { shutdown(); }

    static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Impl*>(user)->shareLocks_[static_cast<size_t>(data) % kLockSlots].lock();
    }
    static void unlockShare(CURL*, curl_lock_data data, void* user) {
        static_cast<Impl*>(user)->shareLocks_[static_cast<size_t>(data) % kLockSlots].unlock();
    }

    Configuration configuration() const {
        std::lock_guard lock(mutex_);
        return configuration_;
    }

    void setConfiguration(Configuration configuration) {
        std::vector<Worker*> woken;
        bool watch = false;
        {
            std::lock_guard lock(mutex_);
            configuration_ = std::move(configuration);
            ++configurationVersion_;
            // A larger limit may leave a slot for a task already past its grace, and for one waiting
            // beside a worker left idle by a lower limit.
            woken = handOutQueued();
            watch = !queue_.empty();
        }
        for (Worker* worker : woken) worker->wake.notifyAll();
        if (watch) watch_.notify_one();
    }

    // A thread of the session, with the hand-off slot through which it gets its next transfer.
    struct Worker {
        const Impl* owner = nullptr;
        WakeSignal wake;
        std::shared_ptr<Task> task;  // set under the session's lock by the request it is handed to
        bool started = false;        // has taken the session's lock once
        bool finishing = false;      // running a completion, then back for the queue without a wake
        std::thread thread;
    };

    // A task waiting in the queue for a worker that is only finishing a completion gets a worker of its
    // own after this long: that completion may be waiting for something.
    static constexpr auto kFinishingGrace = std::chrono::milliseconds(100);

    // Under the lock: the limit on transfers in flight, as configured now.
    size_t limit() const { return std::max<size_t>(1, configuration_.maximumConcurrentTransfers); }

    // Under the lock: whether a transfer may start now. Every start asks, so a lowered limit holds for
    // workers started under the old one too: they wait idle until fewer than it are in flight.
    bool slotFree() const { return running_.size() < limit(); }

    // Under the lock: hands the oldest queued tasks to idle workers while a slot is free. Tasks wait
    // beside idle workers only after the limit was lowered; they start here when a transfer ends or
    // the limit is raised. Returns the workers to wake once the lock is released.
    std::vector<Worker*> handOutQueued() {
        std::vector<Worker*> woken;
        while (!queue_.empty() && !idle_.empty() && slotFree()) {
            Worker* worker = idle_.back();
            idle_.pop_back();
            worker->task = std::move(queue_.front());
            queue_.pop_front();
            running_.insert(worker->task.get());
            woken.push_back(worker);
        }
        return woken;
    }

    // Under the lock: when the watcher must next look at a queued task, seen at `now`. Its grace counts
    // only until it ends and while a worker can still be started; without a free slot the task waits for
    // whichever worker comes back first.
    SteadyClock::time_point watchAt(const Task& task, SteadyClock::time_point now) const {
        const auto deadline = task.deadline();
        const auto graceEnd = task.queuedAt + kFinishingGrace;
        return graceEnd > now && workers_.size() < limit() ? std::min(deadline, graceEnd) : deadline;
    }

    // False when the session no longer takes work.
    bool enqueue(const std::shared_ptr<Task>& task) {
        Worker* handedTo = nullptr;
        bool watch = false;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
            task->timeoutSeconds =
                task->request.timeoutInterval.value_or(configuration_.timeoutIntervalForRequest);
            if (!idle_.empty() && slotFree()) {
                // The worker idle the shortest time: its handle, connection and caches are the warmest.
                handedTo = idle_.back();
                idle_.pop_back();
                handedTo->task = task;
                running_.insert(task.get());
            } else {
                task->queuedAt = SteadyClock::now();
                queue_.push_back(task);
                // Workers that come back to the queue without a wake: those starting and those finishing
                // a completion, but not the caller's own (its completion may be waiting for this task).
                size_t returning = starting_ + finishing_;
                if (current_ && current_->owner == this && current_->finishing) --returning;
                if (queue_.size() > returning && workers_.size() < limit()) {
                    startWorker();
                } else {
                    // Every slot is taken, or a finishing worker will take it: the watcher times the
                    // wait out, and starts a worker if that completion keeps its worker too long. It
                    // is woken only when it would look too late on its own.
                    startCompleter();  // first: a running watcher can always hand on what it times out
                    startWatcher();
                    watch = watcherWakesAt_ > watchAt(*task, task->queuedAt);
                }
            }
        }
        if (handedTo) handedTo->wake.notifyAll();
        if (watch) watch_.notify_one();
        return true;
    }

    // A task cancelled while it waits for a slot leaves the queue at once, for the completion thread.
    void cancelQueued(const Task* task) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            const auto it = std::find_if(queue_.begin(), queue_.end(),
                                         [task](const std::shared_ptr<Task>& t) { return t.get() == task; });
            if (it == queue_.end()) return;
            startCompleter();
            ended_.emplace_back(std::move(*it), cancelledResult());
            queue_.erase(it);
        }
        endedChanged_.notify_one();
    }

    // Under the lock: the thread that times queued tasks out and starts workers for them, once. It runs
    // no completion, so nothing a completion does can hold up a time-out or a grace.
    void startWatcher() {
        if (!watcher_.joinable()) watcher_ = std::thread([self = shared_from_this()] { self->watchQueue(); });
    }

    // Under the lock: the thread that runs the completions of tasks that left the queue, once.
    void startCompleter() {
        if (!completer_.joinable())
            completer_ = std::thread([self = shared_from_this()] { self->completeEnded(); });
    }

    // Under the lock, with a free slot.
    void startWorker() {
        workers_.push_back(std::make_unique<Worker>());
        Worker* worker = workers_.back().get();
        worker->owner = this;
        try {
            // The worker keeps the session state alive: a completion may tear the session down.
            worker->thread = std::thread([self = shared_from_this(), worker] { self->workerLoop(*worker); });
        } catch (...) {
            workers_.pop_back();
            throw;
        }
        ++starting_;
    }

    void shutdown() {
        std::vector<std::thread> threads;
        std::vector<Worker*> workers;
        std::deque<std::shared_ptr<Task>> queued;
        std::deque<Ended> ended;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
            queued.swap(queue_);
            ended.swap(ended_);
            for (auto* task : running_) task->cancelTransfer();
            for (auto& worker : workers_) {
                workers.push_back(worker.get());
                threads.push_back(std::move(worker->thread));
            }
            idle_.clear();
            if (watcher_.joinable()) threads.push_back(std::move(watcher_));
            if (completer_.joinable()) threads.push_back(std::move(completer_));
        }
        // The workers themselves stay until the session state goes, so no wake here can outlive them.
        for (auto* worker : workers) worker->wake.notifyAll();
        watch_.notify_all();
        endedChanged_.notify_all();
        for (auto& task : queued) postCancelled(task->takeCompletion());
        for (auto& [task, result] : ended) postCancelled(task->takeCompletion());
        for (auto& thread : threads) {
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();  // torn down from its own completion: it returns right after
            } else {
                thread.join();
            }
        }
    }

    // A queued task's time-out counts from resume(): one that runs out while every slot is busy
    // ends here instead of waiting for a slot. A task left waiting for a finishing worker past the
    // grace gets a new worker while there is a free slot. The watcher sleeps until the next of these
    // is due, or until it is told of a change: a task queued, a new limit. A cancelled task leaves the
    // queue by itself, and a slot that frees needs no watcher: its worker takes the queue's oldest task
    // on its way back, or hands it at once to a worker left idle by a lower limit.
    void watchQueue() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const auto now = SteadyClock::now();
            auto next = SteadyClock::time_point::max();
            size_t overdue = 0;
            bool ended = false;
            for (auto it = queue_.begin(); it != queue_.end();) {
                if ((*it)->deadline() <= now) {
                    ended_.emplace_back(std::move(*it), timedOutResult());
                    it = queue_.erase(it);
                    ended = true;
                    continue;
                }
                if ((*it)->queuedAt + kFinishingGrace <= now) ++overdue;
                ++it;
            }
            if (ended) endedChanged_.notify_one();
            // Workers being started take the oldest tasks first.
            while (overdue > starting_ && workers_.size() < limit()) startWorker();
            for (const auto& task : queue_) next = std::min(next, watchAt(*task, now));
            watcherWakesAt_ = next;
            if (next == SteadyClock::time_point::max()) {
                watch_.wait(lock);
            } else {
                watch_.wait_until(lock, next);
            }
        }
    }

    // A worker's own easy handle, kept configured between its transfers: only what a request sets is
    // set again, and the session's settings only when they changed.
    struct Transfer {
        EasyHandle easy;
        std::uint64_t configurationVersion = 0;
        char errorText[CURL_ERROR_SIZE] = {0};
    };

    // Completes, one after another, the tasks that left the queue without a transfer.
    void completeEnded() {
        std::unique_lock lock(mutex_);
        for (;;) {
            endedChanged_.wait(lock, [this] { return stopping_ || !ended_.empty(); });
            if (stopping_) return;  // what is left goes to the main run loop, cancelled
            auto [task, result] = std::move(ended_.front());
            ended_.pop_front();
            lock.unlock();
            task->complete(std::move(result));
            task.reset();
            lock.lock();
        }
    }

    // The worker's next task: a queued one while a slot is free, else one handed to it while idle; none
    // when the session stops.
    std::shared_ptr<Task> nextTask(Worker& self) {
        std::unique_lock lock(mutex_);
        if (!self.started) {
            self.started = true;
            --starting_;
        }
        if (self.finishing) {
            self.finishing = false;
            --finishing_;
        }
        if (stopping_) return nullptr;
        if (!queue_.empty() && slotFree()) {
            auto task = std::move(queue_.front());
            queue_.pop_front();
            running_.insert(task.get());
            return task;
        }
        idle_.push_back(&self);
        self.wake.wait(lock, [&] { return stopping_ || self.task; });
        // A task handed over before the session stopped is in `running_`, so it was cancelled: it
        // still goes through the worker to reach its completion.
        return std::exchange(self.task, nullptr);
    }

    void workerLoop(Worker& self) {
        current_ = &self;
        // One multi handle and one easy handle per worker, reused for every transfer it runs.
        MultiHandle multiHandle(curl_multi_init());
        CURLM* multi = multiHandle.get();
        Transfer transfer;
        for (;;) {
            std::shared_ptr<Task> task = nextTask(self);
            if (!task) return;
            UrlSessionResult result;
            // Nothing thrown while the transfer runs may end the thread: it is the request's failure.
            if (!runGuarded("UrlSession transfer", [&] { result = perform(*task, multi, transfer); })) {
                result = failure(UrlError::Kind::transport, "The transfer failed.");
                transfer.easy.reset();  // its state is unknown: the next transfer starts on a new one
            }
            bool stopping = false;
            std::vector<Worker*> woken;
            {
                std::lock_guard lock(mutex_);
                running_.erase(task.get());
                stopping = stopping_;
                if (!stopping) {
                    self.finishing = true;
                    ++finishing_;
                    woken = handOutQueued();  // the slot this transfer leaves, for a worker left idle
                }
            }
            for (Worker* worker : woken) worker->wake.notifyAll();
            if (stopping) {
                // The session is being torn down: its completions go to the main run loop, cancelled.
                postCancelled(task->takeCompletion());
                return;
            }
            task->complete(std::move(result));
        }
    }

    // The session's settings on a handle: after a configuration change the handle is reset first.
    void configure(Transfer& transfer, const Configuration& configuration) const {
        CURL* h = transfer.easy.get();
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, transfer.errorText);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, configuration.allowedProtocols.c_str());
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, configuration.allowedProtocols.c_str());
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, configuration.maximumRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, configuration.maximumRedirects);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Card data travels here: nothing older than TLS 1.2, whatever the system's policy allows.
        curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(h, CURLOPT_PROXY_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (configuration.additionalCaFile) {
            // The system's hashed certificate folder stays in use, so this file only adds trust.
            curl_easy_setopt(h, CURLOPT_CAINFO, configuration.additionalCaFile->c_str());
        }
        if (share_) curl_easy_setopt(h, CURLOPT_SHARE, share_.get());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(configuration.connectTimeout));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &writeHeader);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &transferProgress);
    }

    UrlSessionResult perform(Task& task, CURLM* multi, Transfer& transfer) {
        if (task.cancelled) return cancelledResult();
        const UrlRequest& request = task.request;
        if (auto problem = invalidHeaderField(request.allHttpHeaderFields())) {
            return failure(UrlError::Kind::invalidInput, *problem);
        }
        if (request.httpMethod.empty() || !std::all_of(request.httpMethod.begin(), request.httpMethod.end(),
                                                       [](unsigned char c) { return isTokenChar(c); })) {
            return failure(UrlError::Kind::invalidInput, "invalid HTTP method");
        }
        // The time-out counts from resume(), so the time spent waiting for a slot is part of it.
        const double remaining = std::chrono::duration<double>(task.deadline() - SteadyClock::now()).count();
        if (!(remaining > 0)) return timedOutResult();

        if (!transfer.easy) {
            transfer.easy.reset(curl_easy_init());
            transfer.configurationVersion = 0;
        }
        if (!transfer.easy) return failure(UrlError::Kind::transport, "cannot create a transfer");
        size_t responseLimit = 0;
        {
            std::unique_lock lock(mutex_);
            responseLimit = configuration_.maximumResponseBytes;
            if (transfer.configurationVersion != configurationVersion_) {
                const Configuration configuration = configuration_;
                transfer.configurationVersion = configurationVersion_;
                lock.unlock();
                configure(transfer, configuration);
                // The connection cache is the session's, shared by every worker, yet curl trims it to
                // the limit of the multi handle that gives a connection back: by default four times
                // that handle's transfers, one here. With more workers than that, a burst closed every
                // connection as soon as it was given back. Room for a connection per worker.
                curl_multi_setopt(
                    multi, CURLMOPT_MAXCONNECTS,
                    static_cast<long>(std::max<size_t>(1, configuration.maximumConcurrentTransfers)));
            }
        }
        CURL* h = transfer.easy.get();
        transfer.errorText[0] = '\0';
        ReplySink reply;
        reply.easy = h;
        reply.cancelled = &task.cancelled;
        reply.limit = responseLimit;
        reply.headOnly = request.httpMethod == "HEAD" && !request.httpBody.has_value();
        HttpUrlResponse response;

        curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, milliseconds(remaining));
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &reply);

        // Back to a plain GET first, so that nothing of the previous request's method or body stays
        // on the handle (POSTFIELDS must come before HTTPGET: setting it selects POST).
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        const bool hasBody = request.httpBody.has_value();
        if (request.httpMethod == "GET" && !hasBody) {
            // already a plain GET
        } else if (request.httpMethod == "HEAD" && !hasBody) {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else {
            if (hasBody || request.httpMethod == "POST") {
                static const char kEmpty[] = "";
                const char* bytes = hasBody && !request.httpBody->empty()
                                        ? reinterpret_cast<const char*>(request.httpBody->data())
                                        : kEmpty;
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(hasBody ? request.httpBody->size() : 0));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, bytes);
            }
            if (request.httpMethod != "POST")
                curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());
        }

        // Exactly the caller's headers: curl's own Accept, Expect and form Content-Type are switched off
        // unless the caller set them.
        curl_slist* list = nullptr;
        auto append = [&list](const std::string& line) {
            if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
        };
        for (const auto& [name, value] : request.allHttpHeaderFields()) {
            append(value.empty() ? name + ";" : name + ": " + value);
        }
        for (const char* name : {"Accept", "Expect", "Content-Type"}) {
            if (!request.value(name)) append(std::string(name) + ":");
        }
        HeaderList headers(list);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

        const CURLcode code = run(task, multi, h);
        // The handle outlives this request: it keeps no pointer into it.
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
        curl_easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
        curl_easy_setopt(h, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));

        if (task.cancelled) return cancelledResult();
        if (reply.refusal == ReplySink::Refusal::tooLarge) {
            return failure(UrlError::Kind::transport,
                           "The response is larger than " + std::to_string(reply.limit) + " bytes.",
                           static_cast<int>(code));
        }
        if (reply.refusal == ReplySink::Refusal::lengthsDiffer) {
            return failure(UrlError::Kind::transport, "The response declares differing lengths.",
                           static_cast<int>(code));
        }
        if (code != CURLE_OK) {
            std::string text = transfer.errorText[0] ? std::string(transfer.errorText)
                                                     : std::string(curl_easy_strerror(code));
            const auto kind =
                code == CURLE_OPERATION_TIMEDOUT ? UrlError::Kind::timedOut : UrlError::Kind::transport;
            return failure(kind, std::move(text), static_cast<int>(code));
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        UrlSessionResult result;
        result.data = std::move(reply.data);
        if (status > 0) {
            response.headerFields = std::move(reply.fields);
            response.statusCode = status;
            response.url = request.url;
            result.response = std::move(response);
        }
        return result;
    }

    // curl_easy_perform, but on the worker's own multi handle so that cancel() can interrupt a wait.
    static CURLcode run(Task& task, CURLM* multi, CURL* easy) {
        if (!multi || curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
        {
            std::lock_guard lock(task.multiMutex);
            task.multi = multi;
        }
        CURLcode code = CURLE_OK;
        bool finished = false;
        while (!task.cancelled) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    code = message->data.result;
                    finished = true;
                }
            }
            if (finished || running == 0) break;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        {
            std::lock_guard lock(task.multiMutex);
            task.multi = nullptr;
        }
        curl_multi_remove_handle(multi, easy);
        return code;
    }

    static constexpr size_t kLockSlots = 16;
    std::array<std::mutex, kLockSlots> shareLocks_;
    ShareHandle share_;

    mutable std::mutex mutex_;
    std::condition_variable watch_;
    std::condition_variable endedChanged_;
    Configuration configuration_;
    std::uint64_t configurationVersion_ = 1;
    std::deque<std::shared_ptr<Task>> queue_;  // waiting for a worker
    std::unordered_set<Task*> running_;
    std::vector<std::unique_ptr<Worker>> workers_;  // every worker started, kept until the state goes
    std::vector<Worker*> idle_;                     // waiting for a hand-off, the most recent last
    size_t starting_ = 0;
    size_t finishing_ = 0;
    std::thread watcher_;
    std::thread completer_;
    std::deque<Ended> ended_;                                                  // for the completion thread
    SteadyClock::time_point watcherWakesAt_ = SteadyClock::time_point::max();  // while it sleeps
    bool stopping_ = false;
    // The worker running on this thread, if any, of whichever session.
    static inline thread_local Worker* current_ = nullptr;
};

void UrlSessionDataTask::Shared::cancel() {
    cancelTransfer();
    if (auto owner = session.lock()) owner->cancelQueued(this);
}

void UrlSessionDataTask::resume() {
    if (shared_->resumed.exchange(true)) return;
    shared_->resumedAt = SteadyClock::now();
    auto session = shared_->session.lock();
    if (!session || !session->enqueue(shared_)) {
        postCancelled(shared_->takeCompletion());
    } else if (shared_->cancelled) {
        session->cancelQueued(shared_.get());  // cancelled before it was queued: it need not wait either
    }
}

void UrlSessionDataTask::cancel() {
    shared_->cancel();
}

UrlSession& UrlSession::shared() {
    static UrlSession session;
    return session;
}

UrlSession::UrlSession() : UrlSession(Configuration{}) {}

UrlSession::UrlSession(Configuration configuration)
    : impl_(std::make_shared<Impl>(std::move(configuration))) {}

UrlSession::~UrlSession() {
    impl_->shutdown();
}

UrlSession::Configuration UrlSession::configuration() const {
    return impl_->configuration();
}

void UrlSession::setConfiguration(Configuration configuration) {
    impl_->setConfiguration(std::move(configuration));
}

std::shared_ptr<UrlSessionDataTask> UrlSession::dataTask(UrlRequest request, CompletionHandler completion) {
    auto shared = std::make_shared<UrlSessionDataTask::Shared>(std::move(completion));
    shared->session = impl_;
    shared->request = std::move(request);
    return std::make_shared<UrlSessionDataTask>(std::move(shared));
}

UrlSessionResult UrlSession::synchronousDataTask(UrlRequest request, double deadlineSeconds) {
    struct Slots {
        std::mutex mutex;
        std::optional<UrlSessionResult> result;
        DispatchSemaphore done;
    };
    auto slots = std::make_shared<Slots>();
    auto task = dataTask(std::move(request), [slots](UrlSessionResult result) {
        {
            std::lock_guard lock(slots->mutex);
            slots->result = std::move(result);
        }
        slots->done.signal();
    });
    task->resume();
    // The semaphore counts in clock ticks: a deadline beyond them (infinity, or none at all) would
    // wrap into the past. A year is as good as no deadline and still ends.
    constexpr double kLongestDeadline = 365.0 * 24 * 3600;
    if (std::isnan(deadlineSeconds) || deadlineSeconds > kLongestDeadline) deadlineSeconds = kLongestDeadline;
    if (!slots->done.wait(deadlineSeconds)) {
        task->cancel();
        UrlSessionResult expired;
        expired.error = UrlError{UrlError::Kind::timedOut, 0, "The request timed out."};
        return expired;
    }
    std::lock_guard lock(slots->mutex);
    return std::move(*slots->result);
}

}  // namespace tarvo::foundation
