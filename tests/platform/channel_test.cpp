/*
 * Checks a channel whose receiver polls and gets a value, Empty or Disconnected. Senders can be
 * copied, and the channel ends when the last copy is gone, though queued values are still
 * delivered first. In the other direction, sending reports failure once the receiver no longer
 * exists. The last test runs eight producer threads against one polling consumer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <variant>
#include <vector>

#include "platform/channel.hpp"

namespace {

template <typename T>
bool is_empty(const std::variant<T, channel::Empty, channel::Disconnected>& r) {
  return std::holds_alternative<channel::Empty>(r);
}
template <typename T>
bool is_disconnected(const std::variant<T, channel::Empty, channel::Disconnected>& r) {
  return std::holds_alternative<channel::Disconnected>(r);
}

TEST(Channel, EmptyWhileASenderLivesThenQueuedValuesThenDisconnected) {
  auto [tx, rx] = channel::make<int>();
  EXPECT_TRUE(is_empty(rx.try_recv()));

  auto copy = tx;
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(copy.send(2));
  { auto dropped = std::move(tx); }  // the moved-from original and its mover are both gone
  EXPECT_EQ(std::get<int>(rx.try_recv()), 1);
  EXPECT_EQ(std::get<int>(rx.try_recv()), 2);
  EXPECT_TRUE(is_empty(rx.try_recv())) << "a copy of the sender is still alive";

  EXPECT_TRUE(copy.send(3));
  { auto last = std::move(copy); }
  EXPECT_EQ(std::get<int>(rx.try_recv()), 3) << "values sent before the end are still delivered";
  EXPECT_TRUE(is_disconnected(rx.try_recv()));
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto pair = channel::make<std::unique_ptr<int>>();
  auto tx = std::move(pair.first);
  {
    auto rx = std::move(pair.second);
    EXPECT_TRUE(tx.send(std::make_unique<int>(1)));
  }  // the receiver drops the queued value with itself
  EXPECT_FALSE(tx.send(std::make_unique<int>(2)));
  // A sender copied after the receiver went away has to report the failure too.
  auto copy = tx;
  EXPECT_FALSE(copy.send(std::make_unique<int>(3)));
}

TEST(Channel, MovedReceiverKeepsTheChannel) {
  auto [tx, rx] = channel::make<int>();
  auto moved = std::move(rx);
  EXPECT_TRUE(tx.send(7));
  EXPECT_EQ(std::get<int>(moved.try_recv()), 7);
}

TEST(Channel, ManyProducersLoseNothingAndKeepEachOrder) {
  constexpr int kThreads = 8, kEach = 5000;
  auto [tx, rx] = channel::make<std::pair<int, int>>();
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([sender = tx, t] {
      for (int i = 0; i < kEach; ++i) sender.send({t, i});
    });
  { auto done = std::move(tx); }

  // The next number due from each producer: order is checked per producer, and values of different
  // producers may interleave.
  std::vector<int> next(kThreads, 0);
  int received = 0;
  for (;;) {
    auto r = rx.try_recv();
    // The only normal way out of the loop. It needs the original sender dropped above; kept alive,
    // that sender would hold the result at Empty and the loop would never end.
    if (is_disconnected(r)) break;
    if (is_empty(r)) {
      std::this_thread::yield();
      continue;
    }
    auto [t, i] = std::get<std::pair<int, int>>(r);
    ASSERT_EQ(i, next[t]) << "producer " << t;
    ++next[t];
    ++received;
  }
  for (auto& p : producers) p.join();
  EXPECT_EQ(received, kThreads * kEach);
}

}  // namespace
