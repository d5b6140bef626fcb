#include "client/ui/WorkAhead.h"

#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

namespace WorkAhead {
namespace {

std::mutex& guard() {
  static std::mutex mutex;
  return mutex;
}

// Never destroyed: a thread still joinable at the program's exit would end it.
std::vector<std::thread>& threads() {
  static auto* running = new std::vector<std::thread>;
  return *running;
}

}  // namespace

void start(std::function<void()> work) {
  std::lock_guard lock(guard());
  static const bool joinedAtTheEnd = (qAddPostRoutine(finish), true);
  Q_UNUSED(joinedAtTheEnd);
  threads().emplace_back(std::move(work));
}

void finish() {
  std::vector<std::thread> ending;
  {
    std::lock_guard lock(guard());
    ending.swap(threads());
  }
  for (std::thread& thread : ending) thread.join();
}

}  // namespace WorkAhead
