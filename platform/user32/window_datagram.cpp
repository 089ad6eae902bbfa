// Window datagrams: which messages cross processes, and sending and receiving them with the
// sender's credentials.
#include "platform/user32/window_datagram_private.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>

namespace {

// System messages that carry a pointer in wParam or lParam (a record, a text or a buffer to
// fill). Posting them to another process would hand it an address that means nothing there.
constexpr UINT kPointerMessages[] = {
    WM_CREATE,
    0x000C,  // WM_SETTEXT
    0x000D,  // WM_GETTEXT
    0x0024,  // WM_GETMINMAXINFO
    0x002B,  // WM_DRAWITEM
    0x002C,  // WM_MEASUREITEM
    0x002D,  // WM_DELETEITEM
    0x0039,  // WM_COMPAREITEM
    WM_WINDOWPOSCHANGING,
    0x0047,  // WM_WINDOWPOSCHANGED
    0x004A,  // WM_COPYDATA
    0x004E,  // WM_NOTIFY
    0x0053,  // WM_HELP
    0x007C,  // WM_STYLECHANGING
    0x007D,  // WM_STYLECHANGED
    0x0081,  // WM_NCCREATE
    0x0083,  // WM_NCCALCSIZE
    0x0087,  // WM_GETDLGCODE
    0x0213,  // WM_NEXTMENU
    0x0214,  // WM_SIZING
    0x0216,  // WM_MOVING
    0x0220,  // WM_MDICREATE
};

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

DatagramReceive CheckCredentials(msghdr& header, ReceivedDatagram* received) {
  for (cmsghdr* control = CMSG_FIRSTHDR(&header); control != nullptr; control = CMSG_NXTHDR(&header, control)) {
    if (control->cmsg_level != SOL_SOCKET || control->cmsg_type != SCM_CREDENTIALS) continue;
    if (control->cmsg_len < CMSG_LEN(sizeof(ucred))) continue;
    ucred credentials;
    std::memcpy(&credentials, CMSG_DATA(control), sizeof credentials);
    received->senderUid = credentials.uid;
    return credentials.uid == getuid() ? DatagramReceive::kMessage : DatagramReceive::kOtherUser;
  }
  return DatagramReceive::kNoCredentials;
}

}  // namespace

bool MessageHasPointers(UINT message) {
  return std::find(std::begin(kPointerMessages), std::end(kPointerMessages), message) != std::end(kPointerMessages);
}

DatagramSend SendWindowDatagram(int fd, const WindowDatagram& datagram, int waitMilliseconds,
                                const std::string& payload) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMilliseconds);
  iovec parts[2] = {{const_cast<WindowDatagram*>(&datagram), sizeof datagram},
                    {const_cast<char*>(payload.data()), payload.size()}};
  msghdr header{};
  header.msg_iov = parts;
  header.msg_iovlen = payload.empty() ? 1 : 2;
  const ssize_t whole = static_cast<ssize_t>(sizeof datagram + payload.size());
  for (;;) {
    const ssize_t sent = sendmsg(fd, &header, MSG_NOSIGNAL);
    if (sent == whole) return DatagramSend::kSent;
    if (sent >= 0) return DatagramSend::kFailed;
    if (errno == EINTR) continue;
    if (errno == ECONNREFUSED || errno == ENOTCONN || errno == EPIPE) return DatagramSend::kGone;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return DatagramSend::kFailed;
    // A connected datagram socket becomes writable when the receiver's queue has room again.
    pollfd writable{fd, POLLOUT, 0};
    const int left = MillisecondsLeft(deadline);
    if (left == 0 || poll(&writable, 1, left) == 0) return DatagramSend::kFull;
  }
}

DatagramReceive ReceiveWindowDatagram(int fd, ReceivedDatagram* received) {
  // One byte more than the longest datagram, so that a longer one shows as too long even
  // without MSG_TRUNC.
  unsigned char body[sizeof(WindowDatagram) + kCopyDataMaxBytes + 1];
  // Room for the credentials only: anything else attached (such as descriptors) is discarded
  // by the kernel rather than installed here.
  alignas(cmsghdr) unsigned char controlBytes[CMSG_SPACE(sizeof(ucred))];
  iovec vector{body, sizeof body};
  msghdr header{};
  header.msg_iov = &vector;
  header.msg_iovlen = 1;
  header.msg_control = controlBytes;
  header.msg_controllen = sizeof controlBytes;
  ssize_t size;
  do {
    size = recvmsg(fd, &header, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
  } while (size < 0 && errno == EINTR);
  if (size < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? DatagramReceive::kEmpty : DatagramReceive::kFailed;
  received->sizeBytes = static_cast<long>(size);
  received->senderUid = static_cast<uid_t>(-1);
  const DatagramReceive credentials = CheckCredentials(header, received);
  if (credentials != DatagramReceive::kMessage) return credentials;
  if (size < static_cast<ssize_t>(sizeof(WindowDatagram))) return DatagramReceive::kWrongSize;
  std::memcpy(&received->datagram, body, sizeof(WindowDatagram));
  const std::size_t payloadBytes = static_cast<std::size_t>(size) - sizeof(WindowDatagram);
  if (payloadBytes > 0 && (received->datagram.message != WM_COPYDATA || payloadBytes > kCopyDataMaxBytes)) {
    return DatagramReceive::kWrongSize;
  }
  received->payload.assign(reinterpret_cast<const char*>(body) + sizeof(WindowDatagram), payloadBytes);
  return DatagramReceive::kMessage;
}
