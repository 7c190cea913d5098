#pragma once
// Unbounded multi-producer channel: how the jobs, the hub poller and the window task talk. (A
// result awaited once, such as start-up work, comes in a future instead, and the threads inside
// one operation, such as a download and its readers, share a condition variable.) Sending never
// blocks and fails once the receiver is gone; receiving never blocks and tells Empty from
// Disconnected.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace channel {

struct Empty {};
struct Disconnected {};

template <typename T>
struct State {
  std::mutex mutex;
  std::deque<T> queue;
  int senders = 1;
  bool receiver = true;
};

template <typename T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<State<T>> s) : state_(std::move(s)) {}
  Sender(const Sender& o) : state_(o.state_) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(Sender&& o) noexcept : state_(std::move(o.state_)) {}
  Sender& operator=(Sender o) noexcept {
    std::swap(state_, o.state_);
    return *this;
  }
  ~Sender() {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      --state_->senders;
    }
  }
  // False when the receiving end has been dropped; the value is then discarded.
  bool send(T value) const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver) return false;
    state_->queue.push_back(std::move(value));
    return true;
  }

 private:
  std::shared_ptr<State<T>> state_;
};

template <typename T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<State<T>> s) : state_(std::move(s)) {}
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&& o) noexcept : state_(std::move(o.state_)) {}
  Receiver& operator=(Receiver&& o) noexcept {
    if (this != &o) {
      close();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  ~Receiver() { close(); }

  // A queued value, else Empty while any sender lives, else Disconnected.
  std::variant<T, Empty, Disconnected> try_recv() {
    if (!state_) return Disconnected{};
    std::lock_guard lock(state_->mutex);
    if (!state_->queue.empty()) {
      T v = std::move(state_->queue.front());
      state_->queue.pop_front();
      return v;
    }
    if (state_->senders == 0) return Disconnected{};
    return Empty{};
  }

 private:
  void close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver = false;
    state_->queue.clear();
  }
  std::shared_ptr<State<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make() {
  auto s = std::make_shared<State<T>>();
  return {Sender<T>(s), Receiver<T>(s)};
}

}  // namespace channel
