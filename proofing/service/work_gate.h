#pragma once
// Lets a bounded number of callers do a piece of work at once; the others
// wait their turn. Password hashing goes through one, so a burst of
// sign-ins queues instead of taking a hash's memory per connection.
#include <condition_variable>
#include <mutex>
#include <optional>

namespace loupewise::proofing {

class WorkGate {
 public:
  // At most `limit` (at least 1) callers inside at once; try_run lets at
  // most `max_waiting` wait for a place.
  explicit WorkGate(int limit, int max_waiting = 16);

  // Runs `work` once a place is free and gives back its result.
  template <typename Work>
  auto run(Work&& work) {
    Pass pass(*this, true);
    return work();
  }

  // As run, but nothing (and `work` does not run) when `max_waiting`
  // callers already wait.
  template <typename Work>
  auto try_run(Work&& work) -> std::optional<decltype(work())> {
    Pass pass(*this, false);
    if (!pass.entered) return std::nullopt;
    return work();
  }

  int limit() const { return limit_; }
  int max_waiting() const { return max_waiting_; }
  // The most callers that were inside at once so far.
  int peak() const;
  // Callers waiting for a place now.
  int waiting() const;

 private:
  struct Pass {
    Pass(WorkGate& gate, bool always) : gate_(gate), entered(gate_.enter(always)) {}
    ~Pass() {
      if (entered) gate_.leave();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    WorkGate& gate_;
    const bool entered;
  };

  bool enter(bool always);
  void leave();

  const int limit_;
  const int max_waiting_;
  int inside_ = 0;
  int waiting_ = 0;
  int peak_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
};

}  // namespace loupewise::proofing
