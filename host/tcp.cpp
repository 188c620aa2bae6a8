#include "host/tcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

socket_handle::~socket_handle() {
    if (fd_ >= 0) ::close(fd_);
}

socket_handle& socket_handle::operator=(socket_handle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

namespace {

// Whether bytes (or the end of the connection) wait to be read; nullopt when poll itself
// fails, which the caller takes as a connection gone rather than as nothing come in time.
std::optional<bool> ready(int fd, int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int n = ::poll(&p, 1, wait_ms);
        if (n >= 0) return n > 0;
        if (errno != EINTR) return std::nullopt;
    }
}

} // namespace

std::optional<std::string> tcp_client::read(int wait_ms) {
    const std::optional<bool> readable = ready(socket.fd(), wait_ms);
    if (!readable) return std::nullopt;
    if (!*readable) return std::string();
    char buffer[4096];
    for (;;) {
        ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n > 0) return std::string(buffer, static_cast<size_t>(n));
        if (n < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

bool tcp_client::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<tcp_client> tcp_server::accept() {
    for (;;) {
        int fd = ::accept(socket.fd(), nullptr, nullptr);
        if (fd >= 0) {
            // Packets are small and answered one by one: send each at once.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return tcp_client{socket_handle(fd)};
        }
        if (errno != EINTR && errno != ECONNABORTED) return std::nullopt;
    }
}

void tcp_server::refuse_waiting() {
    while (ready(socket.fd(), 0).value_or(false)) {
        int fd = ::accept(socket.fd(), nullptr, nullptr);
        if (fd < 0) return;
        ::close(fd);
    }
}

std::optional<tcp_server> listen_loopback(uint16_t port, std::string& why) {
    socket_handle s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.is_open()) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    int one = 1;
    ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.fd(), 4) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    socklen_t length = sizeof address;
    ::getsockname(s.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    return tcp_server{std::move(s), ntohs(address.sin_port)};
}

std::optional<tcp_client> connect_loopback(uint16_t port) {
    socket_handle s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!s.is_open() ||
        ::connect(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    return tcp_client{std::move(s)};
}

} // namespace host
