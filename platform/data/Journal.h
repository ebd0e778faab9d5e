#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace platform::data {

/// Undo steps of the record-set operations now running, so that an abandoned one
/// (a handler threw) can put rows and change log back exactly as they were.
class Journal {
public:
    void record(std::function<void()> undo)
    {
        if (depth_ > 0)
            steps_.push_back(std::move(undo));
    }

    std::size_t open()
    {
        ++depth_;
        return steps_.size();
    }

    void commit()
    {
        if (--depth_ == 0)
            steps_.clear();
    }

    void rollback(std::size_t mark)
    {
        while (steps_.size() > mark) {
            auto undo = std::move(steps_.back());
            steps_.pop_back();
            undo();
        }
        commit();
    }

private:
    int depth_ = 0;
    std::vector<std::function<void()>> steps_;
};

} // namespace platform::data
