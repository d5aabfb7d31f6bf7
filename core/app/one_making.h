#pragma once
// One making at a time per key: threads that ask for a key while another
// thread works it out wait for that result instead of working it out again.
#include <functional>
#include <future>
#include <map>
#include <mutex>

namespace loupewise {

template <typename Key, typename Result>
class OneMaking {
 public:
  // The result of `make` for `key`, run now by this thread, or the result
  // of the run another thread has under way for the same key. A `make`
  // that throws gives `failed` to every waiter.
  Result run(const Key& key, const std::function<Result()>& make, const Result& failed) {
    std::promise<Result> promise;
    std::unique_lock lock(mutex_);
    if (auto running = running_.find(key); running != running_.end()) {
      auto waiting = running->second;
      lock.unlock();
      return waiting.get();
    }
    running_.emplace(key, promise.get_future().share());
    lock.unlock();
    Result result = failed;
    try {
      result = make();
    } catch (...) {
    }
    lock.lock();
    running_.erase(key);
    lock.unlock();
    promise.set_value(result);
    return result;
  }

 private:
  std::mutex mutex_;
  std::map<Key, std::shared_future<Result>> running_;
};

}  // namespace loupewise
