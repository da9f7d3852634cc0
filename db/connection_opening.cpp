#include "connection_opening.h"

#include <QCoreApplication>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace vondal::db {
namespace {

std::mutex openingMutex;
std::condition_variable openingChanged;
bool abandoned = false;
int pendingAbandoned = 0; // attempts whose waiter left; guarded by openingMutex

// What the attempt and its waiter share; whichever ends last frees it.
struct Attempt {
    std::shared_ptr<driver::Driver> driver;
    driver::LoginParams params;
    bool done = false;
    bool waiterLeft = false;
    std::unique_ptr<driver::Attachment> attachment;
    std::exception_ptr error;
};

void attemptOn(const std::shared_ptr<Attempt> &attempt)
{
    std::unique_ptr<driver::Attachment> attachment;
    std::exception_ptr error;
    try {
        attachment = attempt->driver->attach(attempt->params);
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard lock(openingMutex);
    if (attempt->waiterLeft) {
        --pendingAbandoned;
        attachment.reset(); // nobody wants it: detached here, on the attempt's thread
        return;
    }
    attempt->attachment = std::move(attachment);
    attempt->error = error;
    attempt->done = true;
    openingChanged.notify_all();
}

} // namespace

std::unique_ptr<driver::Attachment> attachAbandonably(const std::shared_ptr<driver::Driver> &driver,
                                                      const driver::LoginParams &params)
{
    const auto attempt = std::make_shared<Attempt>();
    attempt->driver = driver;
    attempt->params = params;
    const auto abandonedText = [] {
        return OpeningAbandoned(QCoreApplication::translate("db", "程式結束中，已放棄開啟連線..!"));
    };
    {
        const std::lock_guard lock(openingMutex);
        if (abandoned)
            throw abandonedText();
    }
    std::thread attemptThread(attemptOn, attempt);
    std::unique_lock lock(openingMutex);
    openingChanged.wait(lock, [&] { return attempt->done || abandoned; });
    if (!attempt->done) {
        attempt->waiterLeft = true;
        ++pendingAbandoned;
        attemptThread.detach();
        throw abandonedText();
    }
    lock.unlock();
    // An answered attempt is waited for to its very end: a thread still ending inside the client
    // library (its thread-local cleanup) while the program ends would crash that end.
    attemptThread.join();
    if (attempt->error)
        std::rethrow_exception(attempt->error);
    return std::move(attempt->attachment);
}

void abandonOpenings() noexcept
{
    const std::lock_guard lock(openingMutex);
    abandoned = true;
    openingChanged.notify_all();
}

bool abandonedOpeningsPending() noexcept
{
    const std::lock_guard lock(openingMutex);
    return pendingAbandoned > 0;
}

} // namespace vondal::db
