#pragma once

#include <QSqlDatabase>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace appserver {

/// Goes on, on a thread of its own, with the balance rows postings left pending
/// (StockRevaluation), so no posting's answer waits for a long history. It starts with what a
/// server stopped before finishing left, and wakes when a posting leaves more.
class StockRevaluator {
public:
    /// `connection` gives the calling thread's connection to the server's database.
    explicit StockRevaluator(std::function<QSqlDatabase()> connection);
    ~StockRevaluator();
    StockRevaluator(const StockRevaluator&) = delete;
    StockRevaluator& operator=(const StockRevaluator&) = delete;

    void start();
    void wake();
    void stop();

private:
    void work();
    void pause(std::chrono::nanoseconds duration);

    std::function<QSqlDatabase()> connection_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool woken_ = true;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

} // namespace appserver
