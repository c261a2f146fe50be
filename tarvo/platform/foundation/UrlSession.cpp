#include "tarvo/platform/foundation/UrlSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "tarvo/platform/foundation/DispatchQueue.h"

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

// The reply body as it arrives, up to a limit.
struct BodySink {
    Data data;
    size_t limit = 0;
    bool tooLarge = false;
};

// Curl's callbacks are C: nothing may be thrown through them, so a failure answers 0 (abort).
size_t writeBody(char* ptr, size_t size, size_t count, void* userdata) noexcept {
    auto* sink = static_cast<BodySink*>(userdata);
    const size_t length = size * count;
    if (length > sink->limit - sink->data.size()) {
        sink->tooLarge = true;
        return 0;
    }
    try {
        sink->data.insert(sink->data.end(), ptr, ptr + length);
    } catch (...) {
        return 0;
    }
    return length;
}

size_t writeHeader(char* ptr, size_t size, size_t count, void* userdata) noexcept try {
    auto* fields = static_cast<UrlRequest::HeaderFields*>(userdata);
    std::string_view line(ptr, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        fields->clear();  // a new response (after an interim one) starts over
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    fields->emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return size * count;
} catch (...) {
    return 0;
}

}  // namespace

struct UrlSessionDataTask::Shared {
    std::weak_ptr<UrlSession::Impl> session;
    UrlRequest request;
    CompletionHandler completion;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> resumed{false};
    // The transfer's multi handle while it runs, so a cancel can wake its wait at once.
    std::mutex multiMutex;
    CURLM* multi = nullptr;

    void cancel() {
        cancelled = true;
        std::lock_guard lock(multiMutex);
        if (multi) curl_multi_wakeup(multi);
    }
};

struct UrlSession::Impl : std::enable_shared_from_this<UrlSession::Impl> {
    using Task = UrlSessionDataTask::Shared;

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
        std::lock_guard lock(mutex_);
        configuration_ = std::move(configuration);
    }

    void enqueue(std::shared_ptr<Task> task) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;  // a session being torn down drops new work
            queue_.push_back(std::move(task));
            const size_t limit = std::max<size_t>(1, configuration_.maximumConcurrentTransfers);
            if (idle_ < queue_.size() && workers_.size() < limit) {
                // The worker keeps the session state alive: a completion may tear the session down.
                workers_.emplace_back([self = shared_from_this()] { self->workerLoop(); });
            }
        }
        wake_.notify_one();
    }

    void shutdown() {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
            queue_.clear();
            for (auto* task : running_) task->cancel();
            workers.swap(workers_);
        }
        wake_.notify_all();
        for (auto& worker : workers) {
            if (worker.get_id() == std::this_thread::get_id()) {
                worker.detach();  // torn down from its own completion: it returns right after
            } else {
                worker.join();
            }
        }
    }

    void workerLoop() {
        // One multi handle per worker, reused for every transfer it runs.
        MultiHandle multiHandle(curl_multi_init());
        CURLM* multi = multiHandle.get();
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                --idle_;
                if (stopping_) return;
                task = std::move(queue_.front());
                queue_.pop_front();
                running_.insert(task.get());
            }
            UrlSessionResult result = perform(*task, multi);
            CompletionHandler completion;
            {
                std::lock_guard lock(mutex_);
                running_.erase(task.get());
                if (stopping_) return;  // completions of a torn-down session are dropped
                completion = std::move(task->completion);
            }
            if (completion) completion(std::move(result));
        }
    }

    UrlSessionResult perform(Task& task, CURLM* multi) {
        auto failure = [](UrlError::Kind kind, std::string text, int code = 0) {
            UrlSessionResult result;
            result.error = UrlError{kind, code, std::move(text)};
            return result;
        };
        if (task.cancelled) return failure(UrlError::Kind::cancelled, "cancelled");
        const UrlRequest& request = task.request;
        if (auto problem = invalidHeaderField(request.allHttpHeaderFields())) {
            return failure(UrlError::Kind::invalidInput, *problem);
        }
        if (request.httpMethod.empty() || !std::all_of(request.httpMethod.begin(), request.httpMethod.end(),
                                                       [](unsigned char c) { return isTokenChar(c); })) {
            return failure(UrlError::Kind::invalidInput, "invalid HTTP method");
        }

        EasyHandle easy(curl_easy_init());
        if (!easy) return failure(UrlError::Kind::transport, "cannot create a transfer");
        const Configuration configuration = this->configuration();
        CURL* h = easy.get();
        char errorText[CURL_ERROR_SIZE] = {0};
        BodySink body;
        body.limit = configuration.maximumResponseBytes;
        HttpUrlResponse response;

        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, configuration.allowedProtocols.c_str());
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, configuration.allowedProtocols.c_str());
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, configuration.maximumRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, configuration.maximumRedirects);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (configuration.additionalCaFile) {
            // The system's hashed certificate folder stays in use, so this file only adds trust.
            curl_easy_setopt(h, CURLOPT_CAINFO, configuration.additionalCaFile->c_str());
        }
        if (share_) curl_easy_setopt(h, CURLOPT_SHARE, share_.get());
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(configuration.connectTimeout));
        curl_easy_setopt(
            h, CURLOPT_TIMEOUT_MS,
            milliseconds(request.timeoutInterval.value_or(configuration.timeoutIntervalForRequest)));
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &writeHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &response.headerFields);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &task);

        const bool hasBody = request.httpBody.has_value();
        if (request.httpMethod == "GET" && !hasBody) {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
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
        if (task.cancelled) return failure(UrlError::Kind::cancelled, "cancelled");
        if (body.tooLarge) {
            return failure(UrlError::Kind::transport,
                           "The response is larger than " + std::to_string(body.limit) + " bytes.",
                           static_cast<int>(code));
        }
        if (code != CURLE_OK) {
            std::string text = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
            const auto kind =
                code == CURLE_OPERATION_TIMEDOUT ? UrlError::Kind::timedOut : UrlError::Kind::transport;
            return failure(kind, std::move(text), static_cast<int>(code));
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        UrlSessionResult result;
        result.data = std::move(body.data);
        if (status > 0) {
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

    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Task*>(user)->cancelled.load() ? 1 : 0;
    }

    static constexpr size_t kLockSlots = 16;
    std::array<std::mutex, kLockSlots> shareLocks_;
    ShareHandle share_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Configuration configuration_;
    std::deque<std::shared_ptr<Task>> queue_;
    std::unordered_set<Task*> running_;
    std::vector<std::thread> workers_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

void UrlSessionDataTask::resume() {
    if (shared_->resumed.exchange(true)) return;
    if (auto session = shared_->session.lock()) session->enqueue(shared_);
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
    auto shared = std::make_shared<UrlSessionDataTask::Shared>();
    shared->session = impl_;
    shared->request = std::move(request);
    shared->completion = std::move(completion);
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
