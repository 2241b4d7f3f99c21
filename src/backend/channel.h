#pragma once
// An unbounded first-in first-out channel between threads. Reader threads hold a Sender; the UI
// thread holds the Receiver and drains it without blocking once a frame. The mutex guards only the
// queue itself for the length of one push or one swap, so neither side ever waits on the other.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

namespace channel_detail {

template <class T>
struct Shared {
    std::mutex mutex;
    std::deque<T> queue;
    bool receiver_gone = false;
};

}  // namespace channel_detail

template <class T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

    // Queues a value; false when the receiving end is gone (the value is then dropped).
    bool send(T value) const {
        if (!shared_) return false;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->receiver_gone) return false;
        shared_->queue.push_back(std::move(value));
        return true;
    }

private:
    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            disconnect();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { disconnect(); }

    // The oldest queued value, or nothing when the queue is empty. Never blocks for long.
    std::optional<T> try_receive() {
        if (!shared_) return std::nullopt;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->queue.empty()) return std::nullopt;
        T value = std::move(shared_->queue.front());
        shared_->queue.pop_front();
        return value;
    }

    // Every queued value, oldest first.
    std::vector<T> drain() {
        std::deque<T> taken;
        if (shared_) {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            taken.swap(shared_->queue);
        }
        return std::vector<T>(std::make_move_iterator(taken.begin()),
                              std::make_move_iterator(taken.end()));
    }

private:
    void disconnect() {
        if (!shared_) return;
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->receiver_gone = true;
        shared_->queue.clear();
    }

    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto shared = std::make_shared<channel_detail::Shared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace qm
