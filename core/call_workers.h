// The threads that run the page's calls: a fixed number of workers for
// ordinary calls and a lane of their own for long ones (the address pull),
// so a burst of calls cannot start hundreds of threads and a long call never
// holds up the short ones. Calls queue when every worker of their lane is busy.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvanta {

class CallWorkers {
public:
    CallWorkers(std::size_t shortWorkers, std::size_t longWorkers);
    // Waits for the calls already running; queued calls are dropped.
    ~CallWorkers();
    CallWorkers(const CallWorkers&) = delete;
    CallWorkers& operator=(const CallWorkers&) = delete;

    // Queues a call on its lane; false once stop() was called.
    bool submit(bool longCall, std::function<void()> job);

    // Takes no more calls, drops the queued ones and waits at most `grace`
    // for the running ones to finish; true when none is left running.
    bool stop(std::chrono::milliseconds grace);

    // Calls queued or running (for tests).
    std::size_t pending();

private:
    struct Lane {
        std::deque<std::function<void()>> queue;
        std::condition_variable ready;
    };
    void work(Lane& lane);

    std::mutex mu_;
    std::condition_variable idle_;  // a call finished
    Lane short_;
    Lane long_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace sorvanta
