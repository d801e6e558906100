// The engine's thread pool.
#include "threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::detail {

namespace {

int threads_from_environment() {
    if (const char* v = std::getenv("OMP_NUM_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        if (end != v && n > 0) return static_cast<int>(std::min(n, 1024L));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

// True on a thread that is running a share-out's body.
thread_local bool in_body = false;

// One share-out.  Workers that wake late still hold their round, whose
// indices are all taken by then: they find nothing to do.
struct Round {
    const std::function<void(long)>* body = nullptr;
    long count = 0;
    std::atomic<long> next{0}, finished{0};
    std::atomic<int> seats{0};  // workers that may still join
};

class Pool {
public:
    std::atomic<int> threads{threads_from_environment()};

    void run(long count, const std::function<void(long)>& body, int most) {
        int wanted = threads.load();
        if (most > 0) wanted = std::min(wanted, most);
        const int others = static_cast<int>(std::min<long>(wanted, count)) - 1;
        if (others <= 0 || in_body) {
            for (long i = 0; i < count; ++i) body(i);
            return;
        }
        auto round = std::make_shared<Round>();
        round->body = &body;
        round->count = count;
        round->seats.store(others);
        {
            std::lock_guard<std::mutex> hold(lock_);
            while (static_cast<int>(workers_.size()) < others) workers_.emplace_back([this] { work(); });
            round_ = round;
            ++serial_;
            published_.store(serial_);
        }
        wake_.notify_all();
        take(*round);
        for (int spin = 0; spin < SPINS && round->finished.load() != count; ++spin) __builtin_ia32_pause();
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [&] { return round->finished.load() == count; });
        round_.reset();
    }

private:
    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    std::shared_ptr<Round> round_;
    unsigned long serial_ = 0;
    std::atomic<unsigned long> published_{0};  // serial_, for the waiting without the lock
    // Share-outs often follow each other closely (the stages of one
    // integral): a thread that has finished watches for the next one this
    // many pauses (some tens of microseconds) before it sleeps.
    static constexpr int SPINS = 2000;

    void take(Round& r) {
        in_body = true;
        for (long i = r.next.fetch_add(1); i < r.count; i = r.next.fetch_add(1)) {
            (*r.body)(i);
            if (r.finished.fetch_add(1) + 1 == r.count) {
                std::lock_guard<std::mutex> hold(lock_);
                done_.notify_all();
            }
        }
        in_body = false;
    }

    void work() {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            hold.unlock();
            for (int spin = 0; spin < SPINS && published_.load() == seen; ++spin) __builtin_ia32_pause();
            hold.lock();
            wake_.wait(hold, [&] { return serial_ != seen && round_ != nullptr; });
            seen = serial_;
            std::shared_ptr<Round> r = round_;
            hold.unlock();
            if (r->seats.fetch_sub(1) > 0) take(*r);
            hold.lock();
        }
    }
};

// Made at the first use and never destroyed: its threads sleep on it until
// the process ends.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

}  // namespace

int thread_count() { return pool().threads; }

void set_thread_count(int threads) { pool().threads.store(std::max(threads, 1)); }

int threads_for(double work, double share) {
    const int all = thread_count();
    if (!(share > 0.0)) return all;
    const double n = work / share;
    if (!(n >= 1.0)) return 1;
    return n >= all ? all : static_cast<int>(n);
}

void parallel_for(long count, const std::function<void(long)>& body, int most) {
    if (count <= 0) return;
    pool().run(count, body, most);
}

}  // namespace engine::detail
