// Multimedia file I/O over a file opened through the file name resolver. Each handle keeps its
// own position and reads with pread at it, never through stdio: seeking is then free, chunk
// bounds never need ftell, and a window of read-ahead serves the small reads of chunk headers
// and format records, so that a WAV file's head costs one read however the caller walks it.
// Reads at least as large as the window go straight to the caller's block.
#include "platform/winmm/mmio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/handle_table_private.h"
#include "platform/kernel32/file_names.h"

namespace {
constexpr std::size_t kWindowBytes = 4096;
}  // namespace

struct HMMIO__ {
  std::FILE* stream = nullptr;  // owns the descriptor; only closed through stdio
  int descriptor = -1;
  std::uint64_t fileBytes = 0;  // at most 2^32 - 1: RIFF offsets are 32-bit
  std::uint64_t position = 0;
  std::uint64_t windowStart = 0;  // file offset of window[0]
  std::size_t windowBytes = 0;    // bytes of the file held in window; the rest is not read
  BYTE window[kWindowBytes];
};

namespace {

constexpr std::uint64_t kChunkHeaderBytes = 8;
constexpr std::uint64_t kFormTypeBytes = 4;
constexpr std::uint64_t kMaxRiffOffset = 0xFFFFFFFFu;

HandleTable<HMMIO__> g_files;

std::uint64_t FileBytes(int descriptor) {
  struct stat st;
  if (fstat(descriptor, &st) != 0) return 0;
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), kMaxRiffOffset);
}

bool SeekTo(HMMIO file, std::uint64_t position) {
  if (position > kMaxRiffOffset + 1) return false;
  file->position = position;
  return true;
}

// One pread at `offset`, retried when interrupted: the bytes read, 0 at the end, -1 on error.
ssize_t ReadAt(HMMIO file, void* out, std::size_t bytes, std::uint64_t offset) {
  ssize_t got;
  do {
    got = pread(file->descriptor, out, bytes, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

// Copies what the window holds at the position; 0 when it holds nothing there.
std::size_t TakeFromWindow(HMMIO file, BYTE* out, std::size_t bytes) {
  if (file->position < file->windowStart || file->position >= file->windowStart + file->windowBytes) return 0;
  const std::size_t at = static_cast<std::size_t>(file->position - file->windowStart);
  const std::size_t taken = std::min(bytes, file->windowBytes - at);
  std::memcpy(out, file->window + at, taken);
  file->position += taken;
  return taken;
}

// The next piece at the position: from the window, straight from the file for a request the
// window could not hold, or from the window once it is filled there. 0 at the end, -1 on error.
ssize_t ReadPiece(HMMIO file, BYTE* out, std::size_t bytes) {
  const std::size_t taken = TakeFromWindow(file, out, bytes);
  if (taken > 0) return static_cast<ssize_t>(taken);
  if (bytes >= kWindowBytes) {
    const ssize_t got = ReadAt(file, out, bytes, file->position);
    if (got > 0) file->position += static_cast<std::uint64_t>(got);
    return got;
  }
  const ssize_t got = ReadAt(file, file->window, kWindowBytes, file->position);
  if (got <= 0) return got;
  file->windowStart = file->position;
  file->windowBytes = static_cast<std::size_t>(got);
  return static_cast<ssize_t>(TakeFromWindow(file, out, bytes));
}

// Reads up to `bytes` from the position on, as far as the file goes; the count read, or -1.
long long Read(HMMIO file, BYTE* out, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got = ReadPiece(file, out + done, bytes - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

// Reads exactly `bytes` bytes without passing `end`.
bool ReadExactly(HMMIO file, void* out, std::uint64_t bytes, std::uint64_t end) {
  if (file->position + bytes > end) return false;
  return Read(file, static_cast<BYTE*>(out), bytes) == static_cast<long long>(bytes);
}

DWORD ReadLittleEndian32(const BYTE* bytes) {
  return static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
         (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
}

// The chunk header at the current position, its size cut at `end`.
bool ReadChunkHeader(HMMIO file, std::uint64_t end, MMCKINFO& chunk) {
  BYTE header[kChunkHeaderBytes];
  if (!ReadExactly(file, header, kChunkHeaderBytes, end)) return false;
  chunk.ckid = ReadLittleEndian32(header);
  chunk.dwDataOffset = static_cast<DWORD>(file->position);
  chunk.cksize = static_cast<DWORD>(std::min<std::uint64_t>(ReadLittleEndian32(header + 4), end - file->position));
  chunk.fccType = 0;
  chunk.dwFlags = 0;
  if (chunk.ckid != FOURCC_RIFF && chunk.ckid != FOURCC_LIST) return true;
  BYTE formType[kFormTypeBytes];
  if (!ReadExactly(file, formType, kFormTypeBytes, end)) return false;
  chunk.fccType = ReadLittleEndian32(formType);
  return true;
}

std::uint64_t PaddedEnd(const MMCKINFO& chunk) {
  return static_cast<std::uint64_t>(chunk.dwDataOffset) + chunk.cksize + (chunk.cksize & 1);
}

std::uint64_t SearchEnd(HMMIO file, const MMCKINFO* parent) {
  if (parent == nullptr) return file->fileBytes;
  return std::min(file->fileBytes, static_cast<std::uint64_t>(parent->dwDataOffset) + parent->cksize);
}

}  // namespace

HMMIO mmioOpenA(LPCSTR fileName, MMIOINFO* info, DWORD openFlags) {
  if (fileName == nullptr || info != nullptr || (openFlags & ~MMIO_ALLOCBUF) != 0) return nullptr;
  std::FILE* stream = OpenFileForReading(fileName, "rb");
  if (stream == nullptr) return nullptr;
  HMMIO file = new HMMIO__;
  file->stream = stream;
  file->descriptor = fileno(stream);
  file->fileBytes = FileBytes(file->descriptor);
  g_files.Add(file);
  return file;
}

MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags) {
  if (!g_files.Contains(file)) return MMSYSERR_INVALHANDLE;
  if (chunk == nullptr) return MMSYSERR_INVALPARAM;
  if ((flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) != 0) return MMSYSERR_NOTSUPPORTED;
  if ((flags & ~MMIO_FINDCHUNK) != 0) return MMSYSERR_INVALFLAG;
  const std::uint64_t end = SearchEnd(file, parent);
  const bool find = (flags & MMIO_FINDCHUNK) != 0;
  for (;;) {
    MMCKINFO found;
    if (!ReadChunkHeader(file, end, found)) return MMIOERR_CHUNKNOTFOUND;
    if (!find || found.ckid == chunk->ckid) {
      *chunk = found;
      return MMSYSERR_NOERROR;
    }
    if (!SeekTo(file, PaddedEnd(found))) return MMIOERR_CHUNKNOTFOUND;
  }
}

MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags) {
  if (!g_files.Contains(file)) return MMSYSERR_INVALHANDLE;
  if (chunk == nullptr) return MMSYSERR_INVALPARAM;
  if (flags != 0) return MMSYSERR_INVALFLAG;
  return SeekTo(file, PaddedEnd(*chunk)) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}

LONG mmioRead(HMMIO file, HPSTR buffer, LONG bytes) {
  if (!g_files.Contains(file) || bytes < 0 || (buffer == nullptr && bytes > 0)) return -1;
  return static_cast<LONG>(Read(file, reinterpret_cast<BYTE*>(buffer), static_cast<std::size_t>(bytes)));
}

MMRESULT mmioClose(HMMIO file, UINT flags) {
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (!g_files.Remove(file)) return MMSYSERR_INVALHANDLE;
  const int closed = std::fclose(file->stream);
  delete file;
  return closed == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}
