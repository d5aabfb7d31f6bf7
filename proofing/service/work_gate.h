#pragma once
// Lets a bounded number of callers do a piece of work at once; the others
// wait their turn. Password hashing goes through one, so a burst of
// sign-ins queues instead of taking a hash's memory per connection.
#include <condition_variable>
#include <mutex>

namespace loupewise::proofing {

class WorkGate {
 public:
  // At most `limit` (at least 1) callers inside at once.
  explicit WorkGate(int limit);

  // Runs `work` once a place is free and gives back its result.
  template <typename Work>
  auto run(Work&& work) {
    Pass pass(*this);
    return work();
  }

  // The most callers that were inside at once so far.
  int peak() const;

 private:
  struct Pass {
    explicit Pass(WorkGate& gate) : gate_(gate) { gate_.enter(); }
    ~Pass() { gate_.leave(); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    WorkGate& gate_;
  };

  void enter();
  void leave();

  const int limit_;
  int inside_ = 0;
  int peak_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
};

}  // namespace loupewise::proofing
