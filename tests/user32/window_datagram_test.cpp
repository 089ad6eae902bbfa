// Window datagrams: what arrives, what is refused (size, uid), full or vanished receivers, pointer messages.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/user32/window_datagram_private.h"

namespace {

// The tests that send under this uid have to start as root, because only then can the child change
// to it.
constexpr uid_t kOtherUid = 65534;

// A connected pair of datagram sockets, the receiving end with SO_PASSCRED.
class DatagramPair : public testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    // Non-blocking, so a read from an empty socket or a send to a full one returns at once and any
    // waiting is left to the functions under test.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
    sender_ = fds[0];
    receiver_ = fds[1];
    const int on = 1;
    // Set before anything is sent, so that the kernel attaches the sender's credentials from which
    // senderUid is read.
    ASSERT_EQ(setsockopt(receiver_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on), 0);
  }
  void TearDown() override {
    close(sender_);
    // A test that closes the receiver itself sets it to -1, which keeps the same number from being
    // closed twice.
    if (receiver_ >= 0) close(receiver_);
  }

  int sender_ = -1;
  int receiver_ = -1;
};

TEST_F(DatagramPair, AMessageArrivesWhole) {
  // The values would show a loss on the way: the target needs more than 32 bits, wParam has all
  // bits set and lParam is negative.
  const WindowDatagram sent{0x1234'0000'0010u, WM_USER + 5, 0, ~0ull, -2};
  ASSERT_EQ(SendWindowDatagram(sender_, sent, 0), DatagramSend::kSent);
  ReceivedDatagram received;
  ASSERT_EQ(ReceiveWindowDatagram(receiver_, &received), DatagramReceive::kMessage);
  EXPECT_EQ(received.datagram.target, sent.target);
  EXPECT_EQ(received.datagram.message, sent.message);
  EXPECT_EQ(received.datagram.wParam, sent.wParam);
  EXPECT_EQ(received.datagram.lParam, sent.lParam);
  EXPECT_EQ(received.senderUid, getuid());
  // One send gives exactly one datagram, and an empty queue is reported as such instead of
  // blocking.
  EXPECT_EQ(ReceiveWindowDatagram(receiver_, &received), DatagramReceive::kEmpty);
}

TEST_F(DatagramPair, DatagramsOfAnyOtherSizeAreNotMessages) {
  const std::vector<unsigned char> filler(4096, 0xAB);
  // Covers one byte to either side of the right size, and also 0: an empty datagram is still a
  // datagram and must not be mistaken for an empty queue.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, sizeof(WindowDatagram) - 1,
                                 sizeof(WindowDatagram) + 1, filler.size()}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(send(sender_, filler.data(), size, 0), static_cast<ssize_t>(size));
    ReceivedDatagram received;
    EXPECT_EQ(ReceiveWindowDatagram(receiver_, &received), DatagramReceive::kWrongSize);
    // Holds for 4096 bytes too, so the size is the datagram's full length and not what fitted into
    // the structure.
    EXPECT_EQ(received.sizeBytes, static_cast<long>(size)) << "the size as sent, for the report";
  }
}

// Runs `body` in a child process that has dropped to another uid, and waits for it.
template <typename Body>
void AsOtherUser(Body body) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Supplementary groups and gid are dropped while the process still has the right to change
    // them; the uid has to come last.
    const bool dropped = setgroups(0, nullptr) == 0 && setresgid(kOtherUid, kOtherUid, kOtherUid) == 0 &&
                         setresuid(kOtherUid, kOtherUid, kOtherUid) == 0;
    // The body runs only after a complete drop, and the exit status is the only way its result
    // gets back. _exit keeps the test framework from finishing up a second time in the child.
    _exit(dropped && body() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not send as uid " << kOtherUid;
}

TEST_F(DatagramPair, AMessageFromAnotherUserIsNotAMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "sending as another uid needs root";
  // A local copy lets the lambda capture just the descriptor, which stays open in the forked
  // child.
  const int sender = sender_;
  AsOtherUser([sender] {
    return SendWindowDatagram(sender, WindowDatagram{1u << 4, WM_USER, 0, 1, 2}, 0) == DatagramSend::kSent;
  });
  ReceivedDatagram received;
  EXPECT_EQ(ReceiveWindowDatagram(receiver_, &received), DatagramReceive::kOtherUser);
  EXPECT_EQ(received.senderUid, kOtherUid);
}

TEST_F(DatagramPair, AFullReceiverFailsTheSendAfterTheWait) {
  constexpr int kWaitMilliseconds = 50;
  const WindowDatagram datagram{1u << 4, WM_USER, 0, 0, 0};
  // Fills the queue with sends that do not wait. How many fit is up to the kernel, so the count is
  // only checked against the bound that ends the loop.
  int sent = 0;
  while (sent < 100000 && SendWindowDatagram(sender_, datagram, 0) == DatagramSend::kSent) ++sent;
  ASSERT_LT(sent, 100000) << "nobody reads, so the receiver's queue must fill";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendWindowDatagram(sender_, datagram, kWaitMilliseconds), DatagramSend::kFull);
  // Half the wait is enough to prove that the send did not give up at once, and leaves room for
  // coarse timers.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kWaitMilliseconds / 2))
      << "a full receiver is given time to read";
  ReceivedDatagram received;
  // Taking out a single datagram makes the room that the next send needs.
  ASSERT_EQ(ReceiveWindowDatagram(receiver_, &received), DatagramReceive::kMessage);
  EXPECT_EQ(SendWindowDatagram(sender_, datagram, kWaitMilliseconds), DatagramSend::kSent)
      << "room again once the receiver has read";
}

TEST_F(DatagramPair, AClosedReceiverIsGone) {
  close(receiver_);
  // Tells TearDown that this descriptor is already closed.
  receiver_ = -1;
  EXPECT_EQ(SendWindowDatagram(sender_, WindowDatagram{1u << 4, WM_USER, 0, 0, 0}, 0), DatagramSend::kGone);
}

TEST(CrossProcessMessages, OnlyThoseWithoutPointersMayBePosted) {
  // A pointer is valid only in the process that made it, so messages carrying one must be told
  // apart before posting. The last two rows are the ends of the WM_USER range, whose parameters
  // count as plain numbers.
  const struct {
    UINT message;
    bool pointers;
  } cases[] = {
      {WM_CREATE, true},        {0x000C /* WM_SETTEXT */, true}, {WM_WINDOWPOSCHANGING, true},
      {0x004A /* WM_COPYDATA */, true},
      {WM_CLOSE, false},        {WM_KEYDOWN, false},          {WM_SYSCOMMAND, false},
      {WM_QUIT, false},         {WM_USER, false},             {WM_USER + 0x7FFF, false},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageHasPointers(c.message), c.pointers) << "message 0x" << std::hex << c.message;
}

}  // namespace
