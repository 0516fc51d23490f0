/*
 * Runs jobs on two fixed groups of threads, each fed by its own queue, with one mutex guarding
 * both queues, the running count and the stop flag. A job passes from submit through its lane to
 * work, which runs it unlocked. Stopping drops what is queued, and the destructor joins the
 * threads once the running jobs end.
 */
#include "core/call_workers.h"

namespace sorvanta {

CallWorkers::CallWorkers(std::size_t shortWorkers, std::size_t longWorkers) {
    for (std::size_t i = 0; i < shortWorkers; ++i) threads_.emplace_back([this] { work(short_); });
    for (std::size_t i = 0; i < longWorkers; ++i) threads_.emplace_back([this] { work(long_); });
}

CallWorkers::~CallWorkers() {
    stop(std::chrono::milliseconds::max());
    for (auto& t : threads_) t.join();
}

bool CallWorkers::submit(bool longCall, std::function<void()> job) {
    Lane& lane = longCall ? long_ : short_;
    {
        std::lock_guard lock(mu_);
        if (stopping_) return false;
        lane.queue.push_back(std::move(job));
    }
    lane.ready.notify_one();
    return true;
}

void CallWorkers::work(Lane& lane) {
    std::unique_lock lock(mu_);
    for (;;) {
        lane.ready.wait(lock, [&] { return stopping_ || !lane.queue.empty(); });
        if (stopping_) return;
        auto job = std::move(lane.queue.front());
        lane.queue.pop_front();
        ++running_;
        // The job is counted before the lock is released, so stop still waits for it while submit
        // and the other workers proceed.
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job answers its own failures; a stray exception must not end the worker.
        }
        lock.lock();
        --running_;
        idle_.notify_all();
    }
}

bool CallWorkers::stop(std::chrono::milliseconds grace) {
    std::unique_lock lock(mu_);
    stopping_ = true;
    short_.queue.clear();
    long_.queue.clear();
    short_.ready.notify_all();
    long_.ready.notify_all();
    auto done = [&] { return running_ == 0; };
    // wait_for adds the grace to the current time, which the maximum would overflow, so that value
    // means no deadline.
    if (grace == std::chrono::milliseconds::max()) {
        idle_.wait(lock, done);
        return true;
    }
    return idle_.wait_for(lock, grace, done);
}

std::size_t CallWorkers::pending() {
    std::lock_guard lock(mu_);
    return running_ + short_.queue.size() + long_.queue.size();
}

}  // namespace sorvanta
