#pragma once

#include <chrono>
#include <string>

// An exclusive lock of the system on a file of its own, between processes. It goes with the
// process that holds it (a crash or kill -9 included), so nothing is ever left locked. Within one
// process two FileLock objects on one path shut each other out like two processes would.
//
// How long lock() waits is the caller's decision, stated at each call. A wait is woken by the
// lock becoming free (a blocking lock of the system), never by polling; a wait with a limit is
// cut off by a timer at that limit.
class FileLock {
 public:
  class Wait {
   public:
    // One attempt: busy at once when another holds it.
    static Wait once() { return Wait(Kind::Once, {}); }
    // Until the holder lets go, but no longer than limit.
    static Wait upTo(std::chrono::milliseconds limit) { return Wait(Kind::UpTo, limit); }
    // Until the holder lets go, however long that takes.
    static Wait noLimit() { return Wait(Kind::NoLimit, {}); }

   private:
    friend class FileLock;
    enum class Kind { Once, UpTo, NoLimit };
    Wait(Kind kind, std::chrono::milliseconds limit) : kind_(kind), limit_(limit) {}
    Kind kind_;
    std::chrono::milliseconds limit_;
  };

  enum class Result {
    Held,       // this object holds the lock
    Busy,       // another holder kept it for the whole wait
    NoFile,     // the lock file cannot be opened or made
    Unlockable  // the file system takes no locks on it
  };

  explicit FileLock(std::string path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Held at once when this object holds it already.
  Result lock(Wait wait);
  void unlock();
  bool held() const { return held_; }
  const std::string& path() const { return path_; }

 private:
  Result tryOnce();
  // Blocks until held; a limit other than milliseconds::max() ends the wait busy.
  Result waitWithin(std::chrono::milliseconds limit);
  void close();

  std::string path_;
  int fd_ = -1;
  bool held_ = false;
};
