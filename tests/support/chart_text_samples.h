// Chart texts as Japanese and Korean authors write them, encoded at test time with iconv, and
// a scoped VELMORA_ENCODING.
#pragma once

#include <iconv.h>
#include <stdlib.h>

#include <cstddef>
#include <string>
#include <vector>

// `utf8` in the iconv encoding `to`; empty when iconv cannot convert it.
inline std::string EncodeText(const std::string& utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = &out[0];
  std::size_t outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return "";
  out.resize(out.size() - outLeft);
  return out;
}

// One chart's texts, written in UTF-8 here; `file` uses `\` as charts do and is stored on disk
// with `/` and its UTF-8 name.
struct ChartTextSample {
  const char* name;
  const char* encoding;  // iconv's name for the chart's encoding
  unsigned codePage;     // the code page the chart should be read in
  std::string title, artist, genre, file;

  std::string Encoded(const std::string& utf8) const { return EncodeText(utf8, encoding); }

  std::string FileOnDisk() const {
    std::string path = file;
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
  }

  // A small playable chart that names one sound.
  std::string Chart() const {
    return "#PLAYER 1\r\n#GENRE " + Encoded(genre) + "\r\n#TITLE " + Encoded(title) +
           "\r\n#ARTIST " + Encoded(artist) + "\r\n#BPM 150\r\n#WAV01 " + Encoded(file) +
           "\r\n#00111:01\r\n";
  }
};

// The Shift-JIS names include characters whose second byte is 0x5C, the Windows separator.
inline const std::vector<ChartTextSample>& ChartTextSamples() {
  static const std::vector<ChartTextSample> samples = {
      {"Japanese in CP932", "CP932", 932, "残酷な天使のテーゼ [ANOTHER]", "高橋洋子 / obj:ソース",
       "アニメ", "ソース\\キック.wav"},
      {"Japanese in CP932, 0x5C second bytes", "CP932", 932, "千本桜 -HYPER-",
       "黒うさP feat. 初音ミク", "ボーカロイド", "表\\ドラム.wav"},
      {"Korean in CP949", "CP949", 949, "별의 노래 [어려움]", "이지은", "발라드",
       "소리\\피아노.wav"},
      {"Korean in CP949, extended syllables", "CP949", 949, "꿈을 꾸는 밤 (Another)",
       "박서준 & 김하늘", "케이팝", "드럼\\똠킥.wav"},
      {"Japanese in UTF-8", "UTF-8", 65001, "夜桜お七 [NORMAL]", "山田太郎", "和風", "音\\鈴.wav"},
      {"Korean in UTF-8", "UTF-8", 65001, "봄날의 꿈", "최유리", "발라드", "효과음\\박수.wav"},
  };
  return samples;
}

// VELMORA_ENCODING set for the life of the object; null leaves it unset.
class ScopedEncodingOverride {
 public:
  explicit ScopedEncodingOverride(const char* value) {
    if (value != nullptr) {
      setenv("VELMORA_ENCODING", value, 1);
    } else {
      unsetenv("VELMORA_ENCODING");
    }
  }
  ~ScopedEncodingOverride() { unsetenv("VELMORA_ENCODING"); }
  ScopedEncodingOverride(const ScopedEncodingOverride&) = delete;
  ScopedEncodingOverride& operator=(const ScopedEncodingOverride&) = delete;
};
