/*
 * Runs StockRevaluation on one background thread, which sleeps until start or wake sets woken_ and
 * then works until nothing is pending, a stop is asked for or an error ends the pass. The mutex is
 * released while the database is in use, so wake does not wait for a round to end.
 */
#include "StockRevaluator.h"

#include "StockRevaluation.h"

#include <QElapsedTimer>
#include <chrono>
#include <exception>

namespace appserver {
namespace {

// one transaction's worth (StockRevaluation)
constexpr int rowsPerRound = 2000;
// after a failure (the database gone away) the work is tried again
constexpr auto retryAfter = std::chrono::seconds(2);

} // namespace

StockRevaluator::StockRevaluator(std::function<QSqlDatabase()> connection)
    : connection_(std::move(connection))
{}

StockRevaluator::~StockRevaluator()
{
    stop();
}

void StockRevaluator::start()
{
    const std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return;
    stopping_ = false;
    // The first pass needs no wake, so it takes up what was already pending.
    woken_ = true;
    thread_ = std::thread([this] { work(); });
}

void StockRevaluator::wake()
{
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wakeUp_.notify_one();
}

void StockRevaluator::stop()
{
    {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        stopping_ = true;
    }
    wakeUp_.notify_one();
    // Joined with the mutex free, since work takes it again before it can end.
    thread_.join();
}

void StockRevaluator::pause(std::chrono::nanoseconds duration)
{
    // The caller must not hold the mutex. Only a stop ends the pause early; a wake stays noted in
    // woken_.
    std::unique_lock lock(mutex_);
    wakeUp_.wait_for(lock, duration, [this] { return stopping_.load(); });
}

void StockRevaluator::work()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wakeUp_.wait(lock, [this] { return woken_ || stopping_; });
        // Cleared before the work, so that a wake arriving during it brings another pass.
        woken_ = false;
        lock.unlock();
        bool failed = false;
        try {
            QSqlDatabase db = connection_();
            // SQLite has one writer: after each round the others get as long a turn
            const bool oneWriter = db.driverName() == QLatin1String("QSQLITE");
            bool pending = true;
            while (pending && !stopping_) {
                QElapsedTimer round;
                round.start();
                pending = StockRevaluation::catchUp(db, rowsPerRound);
                if (oneWriter)
                    pause(std::chrono::nanoseconds(round.nsecsElapsed()));
            }
        } catch (const std::exception& error) {
            qWarning("appserver: stock revaluation: %s", error.what());
            failed = true;
        }
        lock.lock();
        // False means the wait ran out without a stop, so the thread wakes itself to try again.
        if (failed && !wakeUp_.wait_for(lock, retryAfter, [this] { return stopping_.load(); }))
            woken_ = true;
    }
}

} // namespace appserver
