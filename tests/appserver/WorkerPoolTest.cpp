#include <appserver/WorkerPool.h>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using appserver::WorkerPool;

namespace {

std::thread::id runAndWait(WorkerPool& pool)
{
    std::promise<std::thread::id> ran;
    pool.enqueue([&] { ran.set_value(std::this_thread::get_id()); });
    return ran.get_future().get();
}

} // namespace

// one request after another is served by one thread, whose connection and statements are warm
TEST(WorkerPoolTest, RequestsOneAfterAnotherGoToTheThreadIdleLast)
{
    WorkerPool pool(8);
    std::set<std::thread::id> threads;
    for (int i = 0; i < 20; ++i) {
        threads.insert(runAndWait(pool));
        // the worker goes idle just after its job answers
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // served in turn, they would have been all eight; one more allows for a slow wake-up
    EXPECT_LE(threads.size(), 2u);
}

// more jobs than threads wait their turn, and a shutdown runs them all before joining
TEST(WorkerPoolTest, QueuedJobsRunBeforeShutdownEnds)
{
    std::atomic<int> done = 0;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        WorkerPool pool(2);
        for (int i = 0; i < 10; ++i)
            pool.enqueue([&, released] {
                released.wait();
                ++done;
            });
        release.set_value();
        pool.shutdown();
        EXPECT_EQ(done, 10);
    }
    EXPECT_EQ(done, 10);
}
