#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// A loopback port whose server has hung: a connection waits in its backlog, never accepted or
// answered, so that a client's connect succeeds and its login then waits for ever. With `full`,
// its backlog is filled first, so that a client's SYN is never answered and its connect waits.
class SilentListener {
 public:
  explicit SilentListener(bool full = false) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd_, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    // A backlog of 0 holds one connection: the filler's.
    EXPECT_EQ(listen(fd_, full ? 0 : 1), 0);
    EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
    if (!full) return;
    filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    connect(filler_, reinterpret_cast<sockaddr*>(&address), length);
    pollfd connected{filler_, POLLOUT, 0};
    EXPECT_EQ(poll(&connected, 1, 5000), 1) << "the backlog was not filled";
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  ~SilentListener() {
    if (filler_ >= 0) close(filler_);
    close(fd_);
  }

  int port() const noexcept { return port_; }

  // True once a connection waits in the backlog, waiting at most `milliseconds`.
  bool connectionWaits(int milliseconds) const {
    pollfd incoming{fd_, POLLIN, 0};
    return poll(&incoming, 1, milliseconds) == 1;
  }

 private:
  int fd_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
