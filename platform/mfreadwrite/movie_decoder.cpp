// The movie module: FFmpeg's demuxers and decoders on a thread of the reader's own, a few
// scaled pictures ahead of the last one asked for. Built as velmora-movies.so, the one part of
// the programs that links FFmpeg's libraries; its only export is the entry movie_module.h names.
#include "platform/mfreadwrite/movie_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr int kIoBufferBytes = 32 * 1024;
// A time this far beyond the newest picture decoded is reached by seeking, not by decoding on.
constexpr std::int64_t kSeekAheadUs = 3'000'000;
// The demuxers of movie containers; no playlist or other format that names further files.
constexpr char kMovieDemuxers[] = "mpeg,mpegts,mpegvideo,mov,asf,avi,matroska,h264,hevc,m4v,flv,ogg";

struct Picture {
  std::int64_t us = 0;  // time since the first picture, microseconds
  std::vector<BYTE> pixels;  // top row first, 3 bytes per pixel, rows packed
};

}  // namespace

struct HMOVIEREADER__ {
  ~HMOVIEREADER__();

  // ---- The decoder: used by Open, then only by the thread ----
  bool OpenIo();
  bool OpenCodec();
  bool Restart();
  bool Decode(Picture& picture);  // the next picture; false at the end or on an error
  bool ReceivePicture(Picture& picture);
  void Scale(Picture& picture);
  bool Seek(std::int64_t targetUs);
  void CloseDemuxer();
  bool DecodeFirstAfterSeek(Picture& picture, std::int64_t targetUs);
  void Run();

  std::FILE* file = nullptr;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  AVRational timeBase{1, 1};
  std::int64_t originPts = AV_NOPTS_VALUE;  // the first picture's time, in the stream's units
  std::int64_t lastPts = AV_NOPTS_VALUE;    // the time of the picture decoded last
  std::int64_t frameStep = 0;  // one picture's duration in the stream's units, for pictures without a time
  bool flushed = false;  // the decoder was told the stream ended
  MovieFormat size{};

  // ---- Shared with the caller, under `lock` ----
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Picture> ahead;     // decoded, in time order
  std::vector<Picture> spare;    // pictures' memory to use again
  std::int64_t seekUs = -1;      // a seek the thread is to make
  std::uint64_t generation = 0;  // counts seeks: pictures of an older one are dropped
  bool ended = false;            // the thread has no more pictures until the next seek
  bool quit = false;
  Picture shown;                 // the last picture handed out
  bool hasShown = false;
  std::thread thread;
};

namespace {

int ReadFile(void* opaque, std::uint8_t* buffer, int bytes) {
  const std::size_t read = std::fread(buffer, 1, static_cast<std::size_t>(bytes), static_cast<std::FILE*>(opaque));
  return read == 0 ? AVERROR_EOF : static_cast<int>(read);
}

std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  std::FILE* file = static_cast<std::FILE*>(opaque);
  if (whence == AVSEEK_SIZE) {
    const off_t here = ftello(file);
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return size;
  }
  return fseeko(file, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE) == 0 ? ftello(file) : -1;
}

// A container may name further files (references, playlists); none is opened.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

void QuietLibrariesOnce() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

LONG FittedSide(LONG side, double scale) { return std::max<LONG>(1, static_cast<LONG>(side * scale + 0.5)); }

}  // namespace

HMOVIEREADER__::~HMOVIEREADER__() {
  if (thread.joinable()) {
    {
      std::lock_guard<std::mutex> guard(lock);
      quit = true;
    }
    changed.notify_all();
    thread.join();
  }
  sws_freeContext(scaler);
  CloseDemuxer();
  if (file != nullptr) std::fclose(file);
}

void HMOVIEREADER__::CloseDemuxer() {
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  avformat_close_input(&format);  // also one allocated and never opened
  if (io != nullptr) av_freep(&io->buffer);
  avio_context_free(&io);
}

bool HMOVIEREADER__::OpenIo() {
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return false;
  io = avio_alloc_context(buffer, kIoBufferBytes, 0, file, ReadFile, nullptr, SeekFile);
  format = avformat_alloc_context();
  if (io == nullptr || format == nullptr) {
    if (io == nullptr) av_free(buffer);
    return false;
  }
  format->pb = io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->io_open = RefuseNestedOpen;
  format->format_whitelist = av_strdup(kMovieDemuxers);
  return true;
}

bool HMOVIEREADER__::OpenCodec() {
  if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) {
    format = nullptr;  // freed on failure
    return false;
  }
  if (avformat_find_stream_info(format, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (stream < 0 || decoder == nullptr) return false;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVStream* video = format->streams[stream];
  timeBase = video->time_base;
  const AVRational rate = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
  frameStep = rate.num > 0 && rate.den > 0 ? std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), timeBase)) : 1;
  codec = avcodec_alloc_context3(decoder);
  if (codec == nullptr || avcodec_parameters_to_context(codec, video->codecpar) < 0) return false;
  codec->thread_count = 1;  // the reader's thread is the one that decodes
  const std::uint64_t pixels = static_cast<std::uint64_t>(codec->width) * static_cast<std::uint64_t>(codec->height);
  if (codec->width <= 0 || codec->height <= 0 || pixels > kMovieMaxPixels) return false;
  if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
  frame = av_frame_alloc();
  packet = av_packet_alloc();
  return frame != nullptr && packet != nullptr;
}

// Scaled to the reader's size, as blue, green, red.
void HMOVIEREADER__::Scale(Picture& picture) {
  scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                size.nWidth, size.nHeight, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  picture.pixels.resize(static_cast<std::size_t>(size.nWidth) * 3 * static_cast<std::size_t>(size.nHeight));
  if (scaler == nullptr) {
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0);
    return;
  }
  std::uint8_t* planes[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {size.nWidth * 3, 0, 0, 0};
  sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
}

bool HMOVIEREADER__::ReceivePicture(Picture& picture) {
  if (avcodec_receive_frame(codec, frame) < 0) return false;
  // A picture of another size than the stream's (a damaged file) is not scaled from.
  if (frame->width <= 0 || frame->height <= 0 ||
      static_cast<std::uint64_t>(frame->width) * static_cast<std::uint64_t>(frame->height) > kMovieMaxPixels) {
    av_frame_unref(frame);
    return false;
  }
  // A picture without a time (an elementary stream's) follows the one before it.
  std::int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) {
    pts = lastPts != AV_NOPTS_VALUE ? lastPts + frameStep : originPts != AV_NOPTS_VALUE ? originPts : 0;
  }
  if (originPts == AV_NOPTS_VALUE) originPts = pts;
  lastPts = pts;
  picture.us = std::max<std::int64_t>(0, av_rescale_q(pts - originPts, timeBase, AV_TIME_BASE_Q));
  Scale(picture);
  av_frame_unref(frame);
  return true;
}

bool HMOVIEREADER__::Decode(Picture& picture) {
  for (;;) {
    if (ReceivePicture(picture)) return true;
    if (flushed) return false;
    const int read = av_read_frame(format, packet);
    if (read < 0) {
      avcodec_send_packet(codec, nullptr);  // the end: what the decoder holds comes out
      flushed = true;
      continue;
    }
    // A damaged packet is passed over; the decoder goes on with the next.
    if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
  }
}

// From the start, as opened: containers differ in how (and whether) they seek to their first
// picture, and reading the file again is the same for all. False when it no longer opens.
bool HMOVIEREADER__::Restart() {
  CloseDemuxer();
  flushed = false;
  lastPts = AV_NOPTS_VALUE;
  return std::fseek(file, 0, SEEK_SET) == 0 && OpenIo() && OpenCodec();
}

// To the key picture at or before the time, by the container's index; false when it has none.
bool HMOVIEREADER__::Seek(std::int64_t targetUs) {
  const std::int64_t target = originPts + av_rescale_q(targetUs, AV_TIME_BASE_Q, timeBase);
  if (av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(codec);
  flushed = false;
  lastPts = AV_NOPTS_VALUE;
  return true;
}

// The first picture after a seek to targetUs. A seek may land after a key picture (the decoder
// then skips to the next one) or the index may be coarse: when the first picture comes after
// the time, seeks go further back, by 1 s, 2 s, 4 s..., and in the end the file is read from
// its start.
bool HMOVIEREADER__::DecodeFirstAfterSeek(Picture& picture, std::int64_t targetUs) {
  for (std::int64_t backUs = 0;; backUs = backUs == 0 ? 1'000'000 : 2 * backUs) {
    const std::int64_t attemptUs = targetUs - backUs;
    if (attemptUs <= 0) return Restart() && Decode(picture);
    // A seek that fails, decodes nothing or lands after the time goes further back.
    if (Seek(attemptUs) && Decode(picture) && picture.us <= targetUs) return true;
  }
}

void HMOVIEREADER__::Run() {
  std::unique_lock<std::mutex> guard(lock);
  std::int64_t seekTarget = -1;  // the time of a seek whose first picture is still to come
  for (;;) {
    changed.wait(guard, [this] { return quit || seekUs >= 0 || (!ended && ahead.size() < kMovieFramesAhead); });
    if (quit) return;
    if (seekUs >= 0) {
      seekTarget = seekUs;
      seekUs = -1;
    }
    const std::uint64_t asked = generation;
    Picture picture;
    if (!spare.empty()) {
      picture = std::move(spare.back());
      spare.pop_back();
    }
    guard.unlock();
    const bool decoded = seekTarget >= 0 ? DecodeFirstAfterSeek(picture, seekTarget) : Decode(picture);
    seekTarget = -1;
    guard.lock();
    if (asked != generation) {
      spare.push_back(std::move(picture));
      continue;
    }
    if (decoded) ahead.push_back(std::move(picture));
    else ended = true;
    changed.notify_all();
  }
}

namespace {

HRESULT Open(std::FILE* file, LONG boxWidth, LONG boxHeight, HMOVIEREADER* reader, MovieFormat* format) {
  QuietLibrariesOnce();
  auto* made = new (std::nothrow) HMOVIEREADER__;
  if (made == nullptr) {
    std::fclose(file);
    return MF_E_OUTOFMEMORY;
  }
  made->file = file;
  if (!made->OpenIo()) {
    delete made;
    return MF_E_OUTOFMEMORY;
  }
  if (!made->OpenCodec()) {
    delete made;
    return MF_E_UNSUPPORTED_FORMAT;
  }
  MovieFormat& size = made->size;
  size.nSourceWidth = made->codec->width;
  size.nSourceHeight = made->codec->height;
  const double scale = std::min(static_cast<double>(boxWidth) / size.nSourceWidth,
                                static_cast<double>(boxHeight) / size.nSourceHeight);
  size.nWidth = std::min(boxWidth, FittedSide(size.nSourceWidth, scale));
  size.nHeight = std::min(boxHeight, FittedSide(size.nSourceHeight, scale));
  Picture first;
  if (!made->Decode(first)) {
    delete made;
    return MF_E_INVALID_FILE_FORMAT;
  }
  made->ahead.push_back(std::move(first));
  made->thread = std::thread(&HMOVIEREADER__::Run, made);
  *format = size;
  *reader = made;
  return S_OK;
}

void Recycle(HMOVIEREADER__& reader, Picture& picture) {
  if (!picture.pixels.empty()) reader.spare.push_back(std::move(picture));
  picture = Picture{};
}

// Whether the picture at `us` is reached by seeking: it lies before the one shown, or far
// beyond the newest decoded.
bool NeedsSeek(const HMOVIEREADER__& reader, std::int64_t us) {
  if (reader.hasShown && us < reader.shown.us) return true;
  const std::int64_t newest = !reader.ahead.empty() ? reader.ahead.back().us : reader.hasShown ? reader.shown.us : 0;
  return !reader.ended && us > newest + kSeekAheadUs;
}

// Takes pictures off the front while their time has come (the first one in any case), until
// the next is still to come or there are no more.
void Advance(HMOVIEREADER__& reader, std::unique_lock<std::mutex>& guard, std::int64_t us) {
  for (;;) {
    while (!reader.ahead.empty() && (reader.ahead.front().us <= us || !reader.hasShown)) {
      Recycle(reader, reader.shown);
      reader.shown = std::move(reader.ahead.front());
      reader.ahead.pop_front();
      reader.hasShown = true;
      reader.changed.notify_all();
    }
    if (!reader.ahead.empty() || reader.ended) return;
    reader.changed.wait(guard);
  }
}

HRESULT FrameAt(HMOVIEREADER reader, std::int64_t timeMs, BYTE* rows, DWORD strideBytes, std::int64_t* frameId) {
  if (rows == nullptr || frameId == nullptr) return MF_E_INVALIDARG;
  const LONG width = reader->size.nWidth, height = reader->size.nHeight;
  if (strideBytes < static_cast<DWORD>(width) * 3) return MF_E_INVALIDARG;
  const std::int64_t us = std::max<std::int64_t>(0, timeMs) * 1000;
  std::unique_lock<std::mutex> guard(reader->lock);
  if (NeedsSeek(*reader, us)) {
    for (Picture& picture : reader->ahead) Recycle(*reader, picture);
    reader->ahead.clear();
    Recycle(*reader, reader->shown);
    reader->hasShown = false;
    reader->ended = false;
    reader->seekUs = us;
    ++reader->generation;
    reader->changed.notify_all();
  }
  Advance(*reader, guard, us);
  if (!reader->hasShown || reader->shown.us == *frameId) return MF_S_SAME_FRAME;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  for (LONG y = 0; y < height; ++y) {
    std::memcpy(rows + static_cast<std::size_t>(height - 1 - y) * strideBytes,
                reader->shown.pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
  }
  *frameId = reader->shown.us;
  return S_OK;
}

HRESULT Close(HMOVIEREADER reader) {
  delete reader;
  return S_OK;
}

const MovieModuleCalls kCalls = {Open, FrameAt, Close};

}  // namespace

extern "C" VELMORA_MODULE_EXPORT const MovieModuleCalls* VelmoraMovieModule1() { return &kCalls; }
