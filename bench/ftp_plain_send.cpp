// The floor for the upload bench: a plain FTP sender in POSIX calls, writing the file in blocks
// of a fixed size (one write() per block), no event loop, no chunk pacing.
//   ftp_plain_send HOST PORT USER LOCAL REMOTE BLOCK   (password in $VELTRO_FTP_PASSWORD)
// Exit 0 when the server confirmed the transfer with 226.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int connectTo(const char* host, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  if (fd < 0 || ::inet_pton(AF_INET, host, &a.sin_addr) != 1 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  return fd;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// The final line of the next reply (a multi-line reply ends with "ddd ").
std::string reply(int fd) {
  static std::string pending;
  for (;;) {
    size_t end;
    while ((end = pending.find("\r\n")) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      if (line.size() >= 4 && line[3] == ' ') return line;
    }
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return {};
    pending.append(buf, size_t(n));
  }
}

std::string command(int fd, const std::string& line) {
  const std::string out = line + "\r\n";
  if (!writeAll(fd, out.data(), out.size())) return {};
  return reply(fd);
}

}  // namespace

int main(int argc, char** argv) {
  const char* password = std::getenv("VELTRO_FTP_PASSWORD");
  if (argc != 7 || !password) {
    std::fprintf(stderr,
                 "usage: ftp_plain_send HOST PORT USER LOCAL REMOTE BLOCK (password in $VELTRO_FTP_PASSWORD)\n");
    return 2;
  }
  const int ctl = connectTo(argv[1], std::atoi(argv[2]));
  if (reply(ctl).rfind("220", 0) != 0) return 1;
  command(ctl, std::string("USER ") + argv[3]);
  if (command(ctl, std::string("PASS ") + password).rfind("230", 0) != 0) return 1;
  if (command(ctl, "TYPE I").rfind("200", 0) != 0) return 1;
  const std::string pasv = command(ctl, "PASV");
  unsigned h1, h2, h3, h4, p1, p2;
  const size_t open = pasv.find('(');
  if (open == std::string::npos ||
      std::sscanf(pasv.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &h1, &h2, &h3, &h4, &p1, &p2) != 6) {
    return 1;
  }
  const std::string host =
      std::to_string(h1) + "." + std::to_string(h2) + "." + std::to_string(h3) + "." + std::to_string(h4);
  const int data = connectTo(host.c_str(), int(p1 * 256 + p2));
  if (command(ctl, std::string("STOR ") + argv[5]).rfind("150", 0) != 0) return 1;
  const int file = ::open(argv[4], O_RDONLY | O_CLOEXEC);
  const size_t block = size_t(std::atol(argv[6]));
  if (file < 0 || block == 0) return 1;
  // Read in large pieces; only the writes are of the block size.
  std::vector<char> buf(std::max<size_t>(block, 1 << 20) / block * block);
  for (;;) {
    const ssize_t n = ::read(file, buf.data(), buf.size());
    if (n < 0) return 1;
    if (n == 0) break;
    for (size_t at = 0; at < size_t(n); at += block) {
      if (!writeAll(data, buf.data() + at, std::min(block, size_t(n) - at))) return 1;
    }
  }
  ::close(file);
  ::close(data);
  const bool ok = reply(ctl).rfind("226", 0) == 0;
  command(ctl, "QUIT");
  ::close(ctl);
  return ok ? 0 : 1;
}
