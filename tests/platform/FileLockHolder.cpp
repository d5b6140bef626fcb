// A second process for the file lock tests: takes the lock at argv[1], prints "held", then
// follows argv[2]:
//   hold         lets go when a line comes on standard input (or it closes)
//   until-waited lets go once another process waits for the lock, printing "waited" first
//   die-waited   kills itself with SIGKILL, holding the lock, once another process waits
// A holder that sees no waiter within its bound prints "no waiter" and lets go.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "platform/FileLock.h"

namespace {

// Whether the system lists a process blocked on a lock of this file ("->" rows of /proc/locks).
bool someoneWaits(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string suffix = ":" + std::to_string(inode) + " ";
  for (std::string row; std::getline(locks, row);) {
    if (row.find(" -> ") != std::string::npos && row.find(suffix) != std::string::npos) return true;
  }
  return false;
}

bool waitForWaiter(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (someoneWaits(st.st_ino)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string path = argv[1];
  const std::string mode = argv[2];
  FileLock lock(path);
  if (lock.lock(FileLock::Wait::once()) != FileLock::Result::Held) {
    std::cout << "busy" << std::endl;
    return 1;
  }
  std::cout << "held" << std::endl;
  if (mode == "hold") {
    std::string line;
    std::getline(std::cin, line);
  } else {
    const bool waited = waitForWaiter(path);
    std::cout << (waited ? "waited" : "no waiter") << std::endl;
    if (waited && mode == "die-waited") ::kill(::getpid(), SIGKILL);
  }
  lock.unlock();
  std::cout << "released" << std::endl;
  return 0;
}
