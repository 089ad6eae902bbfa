// Private to the window-system stand-in: a message posted to another process's window, as the
// one datagram that carries it between the processes' window sockets, and which messages may
// travel that way at all.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/user32/user32.h"

// Every field in the sender's byte order (both ends run on this machine). 32 bytes, no more
// and no less, except for WM_COPYDATA, whose bytes follow (at most kCopyDataMaxBytes; wParam
// is the sending window, lParam the record's dwData): any other length is not a message.
struct WindowDatagram {
  std::uint64_t target;  // the receiving window's handle
  std::uint32_t message;
  std::uint32_t reserved;  // 0
  std::uint64_t wParam;
  std::int64_t lParam;
};
static_assert(sizeof(WindowDatagram) == 32, "the datagram's size is part of the format");

// True for the system messages whose wParam or lParam point into the sender's memory, which
// Win32 refuses to post across processes.
bool MessageHasPointers(UINT message);

enum class DatagramSend { kSent, kFull, kGone, kFailed };

// Sends on a connected, non-blocking datagram socket. A full receiver is waited for at most
// `waitMilliseconds`, then kFull; kGone when nothing is bound at the other end any more.
// `payload` (WM_COPYDATA's bytes, else empty) follows the datagram in the same send.
DatagramSend SendWindowDatagram(int fd, const WindowDatagram& datagram, int waitMilliseconds,
                                const std::string& payload = std::string());

enum class DatagramReceive { kMessage, kEmpty, kWrongSize, kOtherUser, kNoCredentials, kFailed };

struct ReceivedDatagram {
  WindowDatagram datagram;
  std::string payload;  // WM_COPYDATA's bytes
  long sizeBytes;  // as sent, also when too long to keep
  uid_t senderUid;
};

// Takes one datagram, without waiting, from a socket with SO_PASSCRED set. kMessage only for
// one of the right size whose sender's uid, as the kernel reports it, is ours.
DatagramReceive ReceiveWindowDatagram(int fd, ReceivedDatagram* received);
