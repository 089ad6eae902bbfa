// Stand-in for winmm's multimedia file I/O, as far as reading RIFF files goes.
//
//   mmioOpenA    opens a file read-only and buffered, by a chart-style name (the resolver of
//                kernel32/file_names.h); flags MMIO_READ, optionally MMIO_ALLOCBUF
//   mmioDescend  reads the chunk header at the current position; with MMIO_FINDCHUNK, finds
//                the next chunk of the id in ckid, inside the parent when one is given. For a
//                RIFF or LIST chunk fccType is read too. The position is left at the data (after
//                fccType for RIFF and LIST).
//   mmioAscend   moves to the end of a chunk, past its pad byte
//   mmioRead     reads bytes from the current position, unbounded by chunks: the count read,
//                0 at the end of the file, -1 on error
//   mmioClose
//
// Bounds: cksize is the size the chunk header declares, cut to what its parent chunk and the
// file hold, so a caller that sizes a block by cksize never allocates more than the file can
// fill. A chunk header must lie whole inside its parent and the file to be found. Chunks of odd
// size are followed by a pad byte, as RIFF says; mmioAscend and the chunk search step over it.
//
// Not provided: writing, MMIO_FINDRIFF and MMIO_FINDLIST (MMSYSERR_NOTSUPPORTED), MMIOINFO
// (custom I/O procedures, memory files: mmioOpenA returns null), mmioSeek.
// Handles may be used from any thread, one thread per handle at a time.
#pragma once

#include "platform/windows_types.h"
#include "platform/winmm/winmm.h"

typedef DWORD FOURCC;
typedef char* HPSTR;

constexpr FOURCC mmioFOURCC(char c0, char c1, char c2, char c3) {
  return static_cast<FOURCC>(static_cast<BYTE>(c0)) | (static_cast<FOURCC>(static_cast<BYTE>(c1)) << 8) |
         (static_cast<FOURCC>(static_cast<BYTE>(c2)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(c3)) << 24);
}
constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');

struct HMMIO__;
typedef HMMIO__* HMMIO;
struct MMIOINFO;  // not provided: callers pass null

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;        // bytes of chunk data (fccType included for RIFF and LIST), bounded as above
  FOURCC fccType;      // form or list type of a RIFF or LIST chunk
  DWORD dwDataOffset;  // file offset of the chunk data
  DWORD dwFlags;
};

constexpr DWORD MMIO_READ = 0x00000000;
constexpr DWORD MMIO_ALLOCBUF = 0x00010000;

constexpr UINT MMIO_FINDCHUNK = 0x0010;
constexpr UINT MMIO_FINDRIFF = 0x0020;
constexpr UINT MMIO_FINDLIST = 0x0040;

constexpr MMRESULT MMIOERR_CANNOTCLOSE = 260;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 263;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

// Null when the name resolves to no readable file, or for flags or an MMIOINFO not provided.
HMMIO mmioOpenA(LPCSTR fileName, MMIOINFO* info, DWORD openFlags);
MMRESULT mmioDescend(HMMIO file, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags);
MMRESULT mmioAscend(HMMIO file, MMCKINFO* chunk, UINT flags);
LONG mmioRead(HMMIO file, HPSTR buffer, LONG bytes);
MMRESULT mmioClose(HMMIO file, UINT flags);
