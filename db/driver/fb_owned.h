// Holders of Firebird interface objects: each object has exactly one holder, which is move-only
// and lets go of the object exactly once.
#pragma once

#include "fb_client.h"

#include <utility>

namespace vondal::driver::fb {

// The call that ends an object of a kind and releases it when it succeeds; kinds without one are
// only released.
template <typename T> struct Ending {
    static constexpr bool exists = false;
};
template <> struct Ending<Firebird::IAttachment> {
    static constexpr bool exists = true;
    static void call(Firebird::IAttachment *object, Firebird::CheckStatusWrapper *status) { object->detach(status); }
};
template <> struct Ending<Firebird::ITransaction> {
    static constexpr bool exists = true;
    static void call(Firebird::ITransaction *object, Firebird::CheckStatusWrapper *status) { object->rollback(status); }
};
template <> struct Ending<Firebird::IStatement> {
    static constexpr bool exists = true;
    static void call(Firebird::IStatement *object, Firebird::CheckStatusWrapper *status) { object->free(status); }
};
template <> struct Ending<Firebird::IResultSet> {
    static constexpr bool exists = true;
    static void call(Firebird::IResultSet *object, Firebird::CheckStatusWrapper *status) { object->close(status); }
};
template <> struct Ending<Firebird::IBlob> {
    static constexpr bool exists = true;
    static void call(Firebird::IBlob *object, Firebird::CheckStatusWrapper *status) { object->close(status); }
};

// Owns a reference-counted interface object. Dropped while still held, the object is ended by its
// ending call (a transaction rolls back, an attachment detaches); when that call fails, as it does
// on a lost connection, the object is released instead, which frees what the client holds for it.
template <typename T> class Owned {
  public:
    Owned() = default;
    Owned(ClientPtr client, T *object) : client_(std::move(client)), object_(object) {}
    ~Owned() { reset(); }
    Owned(Owned &&other) noexcept : client_(std::move(other.client_)), object_(std::exchange(other.object_, nullptr)) {}
    Owned &operator=(Owned &&other) noexcept
    {
        if (this != &other) {
            reset();
            client_ = std::move(other.client_);
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Runs a call that releases the object when it returns normally (commit, rollback, detach,
    // free, close); if it throws, the object stays held.
    template <typename Call> void end(Call &&call)
    {
        std::forward<Call>(call)(object_);
        object_ = nullptr;
    }

    // Hands the object over without ending it.
    T *release() noexcept { return std::exchange(object_, nullptr); }
    void reset() noexcept
    {
        T *object = std::exchange(object_, nullptr);
        if (!object)
            return;
        if constexpr (Ending<T>::exists) {
            CheckedStatus status(client_);
            Ending<T>::call(object, &status);
            if (!status.failed())
                return;
        }
        object->release();
    }

  private:
    ClientPtr client_;
    T *object_ = nullptr;
};

// Owns a disposable object, such as a parameter-buffer builder.
template <typename T> class Disposed {
  public:
    explicit Disposed(T *object) : object_(object) {}
    ~Disposed()
    {
        if (object_)
            object_->dispose();
    }
    Disposed(Disposed &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Disposed &operator=(Disposed &&) = delete;
    Disposed(const Disposed &) = delete;
    Disposed &operator=(const Disposed &) = delete;
    T *operator->() const { return object_; }
    // For an object that a successful call has disposed of by itself.
    void forget() { object_ = nullptr; }

  private:
    T *object_;
};

} // namespace vondal::driver::fb
