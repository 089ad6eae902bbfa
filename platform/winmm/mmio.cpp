// Multimedia file I/O over a stdio stream opened through the file name resolver. Each handle
// keeps its own position so that chunk bounds never need ftell.
#include "platform/winmm/mmio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/handle_table.h"
#include "platform/kernel32/file_names.h"

struct HMMIO__ {
  std::FILE* stream;
  std::uint64_t fileBytes;  // at most 2^32 - 1: RIFF offsets are 32-bit
  std::uint64_t position;
};

namespace {

constexpr std::uint64_t kChunkHeaderBytes = 8;
constexpr std::uint64_t kFormTypeBytes = 4;
constexpr std::uint64_t kMaxRiffOffset = 0xFFFFFFFFu;

HandleTable<HMMIO__> g_files;

std::uint64_t FileBytes(std::FILE* stream) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0) return 0;
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), kMaxRiffOffset);
}

bool SeekTo(HMMIO file, std::uint64_t position) {
  if (position > kMaxRiffOffset + 1) return false;
  if (std::fseek(file->stream, static_cast<long>(position), SEEK_SET) != 0) return false;
  file->position = position;
  return true;
}

// Reads exactly `bytes` bytes without passing `end`.
bool ReadExactly(HMMIO file, void* out, std::uint64_t bytes, std::uint64_t end) {
  if (file->position + bytes > end) return false;
  const std::size_t got = std::fread(out, 1, bytes, file->stream);
  file->position += got;
  return got == bytes;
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
  HMMIO file = new HMMIO__{stream, FileBytes(stream), 0};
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
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(bytes), file->stream);
  file->position += got;
  if (got < static_cast<std::size_t>(bytes) && std::ferror(file->stream)) return -1;
  return static_cast<LONG>(got);
}

MMRESULT mmioClose(HMMIO file, UINT flags) {
  if (flags != 0) return MMSYSERR_INVALFLAG;
  if (!g_files.Remove(file)) return MMSYSERR_INVALHANDLE;
  const int closed = std::fclose(file->stream);
  delete file;
  return closed == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}
