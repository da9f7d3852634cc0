/*
 * Gives each call a slot for its exception, so one failure neither stops the other calls nor
 * escapes its thread.
 */
#include "at_once.h"

#include <thread>

namespace vondal::db {

std::vector<std::exception_ptr> atOnce(const qsizetype count, const std::function<void(qsizetype)> &work)
{
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
    const auto call = [&](qsizetype i) {
        try {
            work(i);
        } catch (...) {
            // Each call writes its own slot only, so the threads need no lock.
            errors[static_cast<size_t>(i)] = std::current_exception();
        }
    };
    if (count == 1) {
        call(0);
        return errors;
    }
    {
        // A jthread joins when destroyed, so leaving this block waits for the calls before errors
        // is returned.
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i)
            threads.emplace_back(call, i);
    } // every call has ended here
    return errors;
}

void allAtOnce(const qsizetype count, const std::function<void(qsizetype)> &work)
{
    for (const std::exception_ptr &error : atOnce(count, work))
        if (error)
            std::rethrow_exception(error);
}

} // namespace vondal::db
