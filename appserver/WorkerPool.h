#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace appserver {

/// Runs jobs on a fixed set of threads. A job goes to the thread that went idle last: each
/// thread keeps its own database connection, prepared statements and plans, so under light
/// load the same warm few serve every request instead of each in turn.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> job);
    /// Runs what is queued, then joins every thread.
    void shutdown();

private:
    struct Worker {
        std::condition_variable wake;
        std::function<void()> job;
    };

    void run(Worker& self);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<Worker*> idle_; ///< the last one went idle last
    std::deque<std::function<void()>> queued_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace appserver
