/*
 * Hands each job either to an idle thread or to a shared queue, with both kept under mutex_.
 * enqueue puts the job in the slot of the last worker in idle_ and wakes that one alone; with
 * nobody idle the job goes to queued_, from which run takes before it sleeps. shutdown sets
 * stopping_, which run heeds once no job is left for it.
 */
#include "WorkerPool.h"

namespace appserver {

WorkerPool::WorkerPool(int threads)
{
    for (int i = 0; i < threads; ++i)
        workers_.push_back(std::make_unique<Worker>());
    for (auto& worker : workers_)
        threads_.emplace_back([this, self = worker.get()] { run(*self); });
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    if (idle_.empty()) {
        queued_.push_back(std::move(job));
        return;
    }
    Worker* worker = idle_.back();
    idle_.pop_back();
    worker->job = std::move(job);
    lock.unlock();
    worker->wake.notify_one();
}

void WorkerPool::shutdown()
{
    {
        const std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty())
            return;
        stopping_ = true;
    }
    for (auto& worker : workers_)
        worker->wake.notify_one();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void WorkerPool::run(Worker& self)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!self.job && !queued_.empty()) {
            self.job = std::move(queued_.front());
            queued_.pop_front();
        }
        if (self.job) {
            std::function<void()> job = std::move(self.job);
            self.job = nullptr;
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (stopping_)
            return;
        idle_.push_back(&self);
        self.wake.wait(lock, [&] { return self.job || stopping_; });
        // A worker given a job was taken off idle_ by enqueue; one woken to stop still stands
        // there and takes itself off.
        if (!self.job)
            std::erase(idle_, &self);
    }
}

} // namespace appserver
