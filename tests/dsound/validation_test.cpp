// What the DirectSound stand-in refuses, with which code, and that a refused or failed call
// leaves nothing behind.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/dsound/dsound_fixture.h"

namespace {

// One refused description: `change` alters an otherwise acceptable description and format, and
// `expected` is the code that creation must return for it. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores and must be unique.
struct DescCase {
  const char* name;
  std::function<void(DSBUFFERDESC&, WAVEFORMATEX&)> change;
  HRESULT expected;
};

std::string CaseName(const ::testing::TestParamInfo<DescCase>& info) { return info.param.name; }

// Combines the offline device with a parameter, so each case runs as its own test with a fresh
// fixture.
class CreateSoundBufferRefuses : public OfflineDevice, public ::testing::WithParamInterface<DescCase> {};

TEST_P(CreateSoundBufferRefuses, WithTheCodeWindowsGives) {
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  // The starting point is valid: 4000 bytes are 1000 whole frames of 16-bit stereo. The change
  // made by a case is therefore the sole reason for the refusal.
  DSBUFFERDESC desc = SecondaryDesc(&format, 4000);
  // The description points at this same format object, so what a case changes in the format
  // reaches CreateSoundBuffer too.
  GetParam().change(desc, format);
  IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(&desc);  // must be cleared
  EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), GetParam().expected);
  EXPECT_EQ(buffer, nullptr) << "a refused creation hands out no buffer";
  EXPECT_EQ(DSoundLiveBufferCount(), 0);
}

// Mostly, a record that is incomplete or contradicts itself gives DSERR_INVALIDPARAM, while a
// consistent format that isn't supported gives DSERR_BADFORMAT: zero channels against three, a
// rate of 0 against 7999. The rates 7999 and 192001 lie just outside the range, whose ends 8000
// and 192000 are accepted further down.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, CreateSoundBufferRefuses,
    ::testing::Values(
        DescCase{"DescriptionSize24", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwSize = 24; },
                 DSERR_INVALIDPARAM},
        DescCase{"NoFormat", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.lpwfxFormat = nullptr; },
                 DSERR_INVALIDPARAM},
        DescCase{"ThreeBytes", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = 3; },
                 DSERR_INVALIDPARAM},
        DescCase{"OverMaximumSize", [](DSBUFFERDESC& d, WAVEFORMATEX&) { d.dwBufferBytes = DSBSIZE_MAX + 1; },
                 DSERR_INVALIDPARAM},
        DescCase{"FloatTag", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.wFormatTag = 3; }, DSERR_BADFORMAT},
        DescCase{"ZeroChannels", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = PcmFormat(44100, 0, 16); },
                 DSERR_INVALIDPARAM},
        DescCase{"ThreeChannels", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = PcmFormat(44100, 3, 16); },
                 DSERR_BADFORMAT},
        DescCase{"TwentyFourBits", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = PcmFormat(44100, 2, 24); },
                 DSERR_BADFORMAT},
        DescCase{"ZeroRate", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = PcmFormat(0, 2, 16); },
                 DSERR_INVALIDPARAM},
        DescCase{"Rate7999", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = PcmFormat(7999, 2, 16); },
                 DSERR_BADFORMAT},
        DescCase{"Rate192001", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f = PcmFormat(192001, 2, 16); },
                 DSERR_BADFORMAT},
        DescCase{"BlockAlignNotChannelsTimesBytes", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nBlockAlign = 2; },
                 DSERR_INVALIDPARAM},
        DescCase{"ByteRateZero", [](DSBUFFERDESC&, WAVEFORMATEX& f) { f.nAvgBytesPerSec = 0; },
                 DSERR_INVALIDPARAM},
        DescCase{"HugeChannelsAndBits",
                 [](DSBUFFERDESC&, WAVEFORMATEX& f) {
                   // 65535 times 65535 is 4,294,836,225, more than a signed 32-bit integer holds,
                   // and the block size it implies doesn't fit the 16-bit nBlockAlign. The block
                   // size set for 16-bit stereo stays as it was, so the record contradicts itself.
                   f.nChannels = 0xFFFF;
                   f.wBitsPerSample = 0xFFFF;
                 },
                 DSERR_INVALIDPARAM},
        DescCase{"PrimaryWithSize",
                 [](DSBUFFERDESC& d, WAVEFORMATEX&) {
                   // The format is removed but the 4000 bytes stay, so the size alone is what
                   // makes this primary description wrong.
                   d.dwFlags = DSBCAPS_PRIMARYBUFFER;
                   d.lpwfxFormat = nullptr;
                 },
                 DSERR_INVALIDPARAM},
        DescCase{"PrimaryWithFormat",
                 [](DSBUFFERDESC& d, WAVEFORMATEX&) {
                   // The reverse of the case before: the size is cleared and the format stays,
                   // which a primary description may not carry either.
                   d.dwFlags = DSBCAPS_PRIMARYBUFFER;
                   d.dwBufferBytes = 0;
                 },
                 DSERR_INVALIDPARAM}),
    CaseName);

// One accepted description: its format, the size of the description record, the bytes asked for
// and the bytes the buffer must then report.
struct AcceptedCase {
  DWORD rateHz;
  WORD channels;
  WORD bits;
  DWORD descBytes;
  DWORD requestedBytes;
  // Sizes are rounded up, never down: 30001 bytes in blocks of 4 become 7501 blocks, or 30004
  // bytes, and 1001 bytes in blocks of 2 become 1002.
  DWORD reportedBytes;  // a whole number of blocks
};

class CreateSoundBufferAccepts : public OfflineDevice, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(CreateSoundBufferAccepts, AndReportsTheSizeInWholeBlocks) {
  const AcceptedCase& c = GetParam();
  WAVEFORMATEX format = PcmFormat(c.rateHz, c.channels, c.bits);
  DSBUFFERDESC desc = SecondaryDesc(&format, c.requestedBytes);
  // The record's size is set apart from its contents, because callers may use the shorter 20-byte
  // form of the description as well as the full 36 bytes.
  desc.dwSize = c.descBytes;
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  // Listed before anything else can fail, so the fixture releases the buffer even if an assertion
  // below ends the test.
  buffers_.push_back(buffer);
  EXPECT_EQ(DSoundLiveBufferCount(), 1);
  // The first field is the record's own size, which GetCaps checks: the entry point test below has
  // a wrong one refused.
  DSBCAPS caps{kDsBufferCapsBytes, 0, 0, 0, 0};
  ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, c.reportedBytes);
  EXPECT_EQ(caps.dwFlags, kSoundFlags) << "the creation flags, software location included";
}

// The requested size and the record size are part of the name, so entries with the same format
// still get different names.
std::string AcceptedName(const ::testing::TestParamInfo<AcceptedCase>& info) {
  const AcceptedCase& c = info.param;
  return std::to_string(c.rateHz) + "Hz" + std::to_string(c.channels) + "ch" + std::to_string(c.bits) +
         "bit" + std::to_string(c.requestedBytes) + "BytesDesc" + std::to_string(c.descBytes);
}

// Holds the limits of what is accepted: the lowest and highest rates, and the smallest buffer of 4
// bytes, where 3 are refused above.
INSTANTIATE_TEST_SUITE_P(Formats, CreateSoundBufferAccepts,
                         ::testing::Values(AcceptedCase{8000, 1, 8, 36, 4, 4},
                                           AcceptedCase{22050, 1, 8, 36, 26460, 26460},
                                           AcceptedCase{44100, 2, 16, 36, 30001, 30004},
                                           AcceptedCase{192000, 2, 16, 36, 5, 8},
                                           AcceptedCase{11025, 2, 8, 20, 1001, 1002}),
                         AcceptedName);

using EntryPoints = OfflineDevice;

TEST_F(EntryPoints, RefuseBadArgumentsWithTheDocumentedCode) {
  IDirectSoundBuffer* buffer = StereoBuffer(Ramp(100));
  // Made with the static flag alone, so that SetVolume fails for want of the volume control and
  // not because of its value.
  IDirectSoundBuffer* plain = StereoBuffer(Ramp(100), DSBCAPS_STATIC);  // no volume control
  DSBUFFERDESC primaryDesc = PrimaryDesc();
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
  // The primary buffer is released by the fixture like the others, but it isn't in the live count,
  // which is why the last check expects 2 and not 3.
  buffers_.push_back(primary);
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  DSBUFFERDESC desc = SecondaryDesc(&format, 400);
  IDirectSound* device = nullptr;
  IDirectSoundBuffer* made = nullptr;
  LPVOID block = nullptr;
  DWORD blockBytes = 0;
  // Names some device other than the default one, which callers ask for with a null pointer.
  const GUID someDevice{1, 2, 3, {4}};
  // Only its address is used, as a non-null outer object; the value is never read.
  int outer;
  DSBCAPS wrongCaps{36, 0, 0, 0, 0};
  BYTE foreign[8];
  const WAVEFORMATEX surround = PcmFormat(44100, 6, 16);
  // A refused DSoundBufferTakeBytes leaves the block with the caller, so this pointer keeps it and
  // frees it at the end. The block has the full 400 bytes, so the size given is the only thing
  // wrong in the 396-byte case.
  const std::unique_ptr<void, void (*)(void*)> heapBlock(std::malloc(400), std::free);

  // A call, written as a function so that it runs only when the loop reaches it, and the code it
  // must return.
  struct Case {
    const char* call;
    std::function<HRESULT()> attempt;
    HRESULT expected;
  };
  // The two secondary buffers hold 400 bytes each, so the limits are tested closely: offset 400 is
  // the first one past the end, 404 is one frame too many, and 396 is one too few for
  // DSoundBufferTakeBytes. The functions capture by reference and share `block` and `blockBytes`,
  // so a case that needs a locked block takes its own lock first.
  const Case cases[] = {
      {"DirectSoundCreate without out pointer", [&] { return DirectSoundCreate(nullptr, nullptr, nullptr); },
       DSERR_INVALIDPARAM},
      {"DirectSoundCreate aggregated", [&] { return DirectSoundCreate(nullptr, &device, &outer); },
       DSERR_NOAGGREGATION},
      {"DirectSoundCreate of another device",
       [&] { return DirectSoundCreate(&someDevice, &device, nullptr); }, DSERR_NODRIVER},
      {"SetCooperativeLevel without window",
       [&] { return sound_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY); }, DSERR_INVALIDPARAM},
      {"SetCooperativeLevel 7", [&] { return sound_->SetCooperativeLevel(TestWindow(), 7); },
       DSERR_INVALIDPARAM},
      {"CreateSoundBuffer without out pointer",
       [&] { return sound_->CreateSoundBuffer(&desc, nullptr, nullptr); }, DSERR_INVALIDPARAM},
      {"CreateSoundBuffer without description",
       [&] { return sound_->CreateSoundBuffer(nullptr, &made, nullptr); }, DSERR_INVALIDPARAM},
      {"CreateSoundBuffer aggregated", [&] { return sound_->CreateSoundBuffer(&desc, &made, &outer); },
       DSERR_NOAGGREGATION},
      {"GetCaps without record", [&] { return buffer->GetCaps(nullptr); }, DSERR_INVALIDPARAM},
      {"GetCaps with dwSize 36", [&] { return buffer->GetCaps(&wrongCaps); }, DSERR_INVALIDPARAM},
      {"Lock at the end", [&] { return buffer->Lock(400, 4, &block, &blockBytes, nullptr, nullptr, 0); },
       DSERR_INVALIDPARAM},
      {"Lock of 0 bytes", [&] { return buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, 0); },
       DSERR_INVALIDPARAM},
      {"Lock of more than the buffer",
       [&] { return buffer->Lock(0, 404, &block, &blockBytes, nullptr, nullptr, 0); }, DSERR_INVALIDPARAM},
      {"Lock without block pointer",
       [&] { return buffer->Lock(0, 0, nullptr, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER); },
       DSERR_INVALIDPARAM},
      {"Unlock of foreign memory", [&] { return buffer->Unlock(foreign, sizeof foreign, nullptr, 0); },
       DSERR_INVALIDPARAM},
      {"Unlock of another buffer's bytes",
       [&] {
         // Gets an address that is really locked, but in the other buffer, so the refusal must
         // come from telling whose bytes they are.
         plain->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
         return buffer->Unlock(block, blockBytes, nullptr, 0);
       },
       DSERR_INVALIDPARAM},
      {"Unlock past the end",
       [&] {
         buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
         // The address is right and the length is 401, one byte more than the buffer holds, so the
         // length is what must be refused.
         return buffer->Unlock(block, blockBytes + 1, nullptr, 0);
       },
       DSERR_INVALIDPARAM},
      {"Play with reserved set", [&] { return buffer->Play(1, 0, 0); }, DSERR_INVALIDPARAM},
      {"Play with a priority", [&] { return buffer->Play(0, 1, 0); }, DSERR_INVALIDCALL},
      {"GetStatus without out pointer", [&] { return buffer->GetStatus(nullptr); }, DSERR_INVALIDPARAM},
      {"SetCurrentPosition at the end", [&] { return buffer->SetCurrentPosition(400); }, DSERR_INVALIDPARAM},
      {"SetVolume above 0", [&] { return buffer->SetVolume(1); }, DSERR_INVALIDPARAM},
      {"SetVolume below -10000", [&] { return buffer->SetVolume(-10001); }, DSERR_INVALIDPARAM},
      {"SetVolume without the control", [&] { return plain->SetVolume(-100); }, DSERR_CONTROLUNAVAIL},
      {"SetFormat on a secondary buffer", [&] { return buffer->SetFormat(&format); }, DSERR_INVALIDCALL},
      {"SetFormat without format", [&] { return primary->SetFormat(nullptr); }, DSERR_INVALIDPARAM},
      {"SetFormat to six channels", [&] { return primary->SetFormat(&surround); }, DSERR_BADFORMAT},
      {"Lock of the primary buffer",
       [&] { return primary->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER); },
       DSERR_PRIOLEVELNEEDED},
      {"SetCurrentPosition of the primary buffer", [&] { return primary->SetCurrentPosition(0); },
       DSERR_INVALIDCALL},
      {"DSoundBufferTakeBytes of another size", [&] { return DSoundBufferTakeBytes(buffer, heapBlock.get(), 396); },
       DSERR_INVALIDPARAM},
      {"DSoundBufferTakeBytes of no block", [&] { return DSoundBufferTakeBytes(buffer, nullptr, 400); },
       DSERR_INVALIDPARAM},
      {"DSoundBufferTakeBytes into the primary buffer, of its size",
       [&] {
         DSBCAPS caps{kDsBufferCapsBytes, 0, 0, 0, 0};
         // Asks the primary buffer for its size, so the block offered matches it and the refusal
         // can't be put down to a wrong size. The block is still owned here and is freed on
         // return.
         primary->GetCaps(&caps);
         std::unique_ptr<void, void (*)(void*)> whole(std::malloc(caps.dwBufferBytes), std::free);
         return DSoundBufferTakeBytes(primary, whole.get(), caps.dwBufferBytes);
       },
       DSERR_INVALIDPARAM},
  };
  // A mismatch is reported with the name of its call and the loop goes on, so one run shows all
  // the cases that fail.
  for (const Case& c : cases) EXPECT_EQ(c.attempt(), c.expected) << c.call;
  // Both pointers were passed to calls that were refused, and neither may have received an object.
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(DSoundLiveBufferCount(), 2) << "no refused call made a buffer";
}

TEST_F(EntryPoints, PrimaryFormatAndCompactNeedThePriorityLevel) {
  // Sets the normal level explicitly, so the refusals below don't depend on the level the fixture
  // starts with.
  ASSERT_EQ(sound_->SetCooperativeLevel(TestWindow(), DSSCL_NORMAL), DS_OK);
  DSBUFFERDESC desc = PrimaryDesc();
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  buffers_.push_back(primary);
  const WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  EXPECT_EQ(sound_->Compact(), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(sound_->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  // The same two calls with the same arguments now succeed, so the level was the only obstacle.
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  EXPECT_EQ(sound_->Compact(), DS_OK);
}

// --- failure injection ---

using InjectedFailures = OfflineDevice;

TEST_F(InjectedFailures, FailEachCallTheGivenNumberOfTimesThenPassAgain) {
  IDirectSoundBuffer* buffer = StereoBuffer(Ramp(100));
  DSBUFFERDESC primaryDesc = PrimaryDesc();
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
  buffers_.push_back(primary);
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  DSBUFFERDESC desc = SecondaryDesc(&format, 400);
  LPVOID block = nullptr;
  DWORD blockBytes = 0;
  // Gives the Unlock case a locked block to hand back. The Lock case writes to the same variables,
  // and its last attempt succeeds, so they hold a valid block when the Unlock case runs after it.
  ASSERT_EQ(buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);

  struct Case {
    DSoundCall call;
    std::function<HRESULT()> attempt;  // a call that succeeds unless told to fail
  };
  const Case cases[] = {
      {DSoundCall::kDirectSoundCreate,
       [&] {
         IDirectSound* other = nullptr;
         const HRESULT result = DirectSoundCreate(nullptr, &other, nullptr);
         // The third attempt succeeds and makes a second device, which is dropped at once so that
         // nothing is left over.
         if (other != nullptr) other->Release();
         return result;
       }},
      {DSoundCall::kSetCooperativeLevel,
       [&] { return sound_->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY); }},
      {DSoundCall::kCreatePrimaryBuffer,
       [&] {
         // The primary buffer already exists, so a successful attempt returns it with one more
         // reference, and the release gives back just that one.
         IDirectSoundBuffer* again = nullptr;
         const HRESULT result = sound_->CreateSoundBuffer(&primaryDesc, &again, nullptr);
         if (again != nullptr) again->Release();
         return result;
       }},
      {DSoundCall::kSetFormat, [&] { return primary->SetFormat(&format); }},
      {DSoundCall::kCreateSoundBuffer,
       [&] {
         IDirectSoundBuffer* made = nullptr;
         const HRESULT result = sound_->CreateSoundBuffer(&desc, &made, nullptr);
         // Dropping the new buffer keeps the live count at 1 for the check after the loop.
         if (made != nullptr) made->Release();
         return result;
       }},
      {DSoundCall::kGetCaps,
       [&] {
         DSBCAPS caps{kDsBufferCapsBytes, 0, 0, 0, 0};
         return buffer->GetCaps(&caps);
       }},
      {DSoundCall::kLock,
       [&] { return buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER); }},
      {DSoundCall::kUnlock, [&] { return buffer->Unlock(block, blockBytes, nullptr, 0); }},
  };
  for (const Case& c : cases) {
    const int call = static_cast<int>(c.call);
    // Arms two failures for this one kind of call. The first two attempts must return the given
    // code and the third must do its real work, which shows that the count runs out. Each case
    // uses up its own failures and leaves none for the next.
    DSoundFailNext(c.call, DSERR_OUTOFMEMORY, 2);
    EXPECT_EQ(c.attempt(), DSERR_OUTOFMEMORY) << "call " << call << ", first failure";
    EXPECT_EQ(c.attempt(), DSERR_OUTOFMEMORY) << "call " << call << ", second failure";
    EXPECT_EQ(c.attempt(), DS_OK) << "call " << call << " after its failures";
  }
  // Only the buffer made at the start remains: the failed creations left nothing, and the
  // successful one was released.
  EXPECT_EQ(DSoundLiveBufferCount(), 1);
}

TEST_F(InjectedFailures, ChangeNothing) {
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  DSBUFFERDESC desc = SecondaryDesc(&format, 400);
  IDirectSoundBuffer* made = nullptr;
  // With no count given, a single failure is armed: the same creation succeeds further down in
  // this test.
  DSoundFailNext(DSoundCall::kCreateSoundBuffer, DSERR_ALLOCATED);
  EXPECT_EQ(sound_->CreateSoundBuffer(&desc, &made, nullptr), DSERR_ALLOCATED);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(DSoundLiveBufferCount(), 0);

  // A failed Unlock keeps what the mixer had: here the silence of a buffer never unlocked.
  IDirectSoundBuffer* buffer = nullptr;
  // Created directly, not through StereoBuffer, which would already have written and unlocked it
  // once.
  ASSERT_EQ(sound_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  buffers_.push_back(buffer);
  LPVOID block = nullptr;
  DWORD blockBytes = 0;
  ASSERT_EQ(buffer->Lock(0, 0, &block, &blockBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  // Fills the block with a loud constant, so its samples would show in the mix if the failed
  // Unlock had passed them on. The temporary vector lives until the copy is done.
  std::memcpy(block, BytesOf(Constant(100, 1000)).data(), blockBytes);
  DSoundFailNext(DSoundCall::kUnlock, DSERR_INVALIDCALL);
  EXPECT_EQ(buffer->Unlock(block, blockBytes, nullptr, 0), DSERR_INVALIDCALL);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // The buffer plays its 100 frames, but as silence: the 1000s in the locked block were never
  // handed to the mixer.
  EXPECT_EQ(Pull(100), Constant(100, 0));
}

TEST_F(InjectedFailures, AreForgottenOnClearAndNeverSucceed) {
  // Arms three failures and uses none of them, so the next call to this function would fail if
  // clearing left even one behind.
  DSoundFailNext(DSoundCall::kSetCooperativeLevel, DSERR_ALLOCATED, 3);
  DSoundClearFailures();
  EXPECT_EQ(sound_->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  // Tries to make the call return success without doing anything. The level was priority just
  // before, so Compact being refused afterwards proves that the change to normal really took
  // place.
  DSoundFailNext(DSoundCall::kSetCooperativeLevel, DS_OK);
  EXPECT_EQ(sound_->SetCooperativeLevel(TestWindow(), DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(sound_->Compact(), DSERR_PRIOLEVELNEEDED)
      << "a success code is no failure: the level must change";
}

}  // namespace
