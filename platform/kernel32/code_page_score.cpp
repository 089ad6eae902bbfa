// Which East Asian code page a short text is most plausibly in, where libuchardet has no verdict:
// a chart's few header lines (a two-character title) are too little for its statistics.
//
// Each candidate must decode the text cleanly. Its characters then score by where their bytes
// lie in that code page: the kana of Shift-JIS, the hangul of the Korean code page (the common
// KS X 1001 syllables above the rest), the frequent hanzi of GB2312's first level and of Big5's
// first range score high; rare ranges, vendor extensions, half-width kana and private-use
// characters score low. A text in one code page read in another falls into the other's rare and
// private ranges, so the right reading has the highest sum. The weights were set on song titles,
// artists and genres written in each code page (tests/kernel32/code_page_score_test.cpp).
#include "platform/kernel32/code_page_score_private.h"

#include <cstdint>
#include <string>

#include "platform/kernel32/text_encoding.h"

namespace {

// Enough of a chart's lines with non-ASCII bytes to tell; the rest would only slow the walk.
constexpr std::size_t kScoredBytes = 4096;

// Characters whose lead byte lies in [leadLow, leadHigh] and trail byte in [trailLow, trailHigh]
// score `weight`; a single byte (trailLow 0) is a character of its own. The first row that
// matches counts; a character no row matches scores 0.
// Where `common` is given, its characters score commonWeight instead: a text read in the wrong
// code page lands on rare characters of a range as often as on common ones.
struct ByteRange {
  std::uint8_t leadLow, leadHigh, trailLow, trailHigh;
  int weight;
  const char* common = nullptr;  // UTF-8
  int commonWeight = 0;
};

// Frequent characters of general text, names and song titles (not taken from the test's texts).
const char kCommonHangul[] =
    "이다는의에가고하지을를서기사로리한자도나어인아라정대수시일게여그구면해국부적주전우제만장연소들"
    "상경생비성원요과오보동내문신니선스공있와무개조것물되관방실분며마세미중학거모까화치회행진저각단"
    "위양계발람말음명식러던야심유안날운금본간등통파바달별빛밤봄꽃눈랑너네노래꿈늘추억복영약속천녀년"
    "밀름겨울침녁늘처막당친엄빠집길손얼굴입술슴향기을얀만빨란쁜좋슬픈작큰새운래된른린춤악밴드락팝"
    "힙합재즈클식트럼김박최강윤임권황송류홍양배백허남곽차민현호은희혜예태훈석승철용잠꽃잎숨결너머";
const char kCommonSimplified[] =
    "的一是不了人我在有他这中大来上国个到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可"
    "她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三"
    "已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明力等电水花风雪雨云山海星光夜爱情"
    "梦歌曲舞春秋冬夏红白黑蓝绿青飞鸟鱼龙凤王李张刘陈杨黄赵周吴徐孙马朱胡林郭何罗郑梁谢宋唐许韩冯"
    "邓曹彭曾萧田董潘袁蔡蒋余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾韦付邹孟熊秦邱江尹薛段雷"
    "侯史陶黎贺顾毛郝龚邵万钱严武戴莫孔向汤城市路门东西南北京广州香港台湾快乐幸福温柔孤独寂寞思念"
    "忆间永远告别再晚安早谢流摇滚谣唱古典爵士话语问题种机关车书体亲医听读写买卖钱难觉认识让请边应该"
    "师总结果运场选举给";
const char kCommonTraditional[] =
    "的一是不了人我在有他這中大來上國個到說們為子和你地出道也時年得就那要下以生會自著去之過家學對可"
    "她裡後小麼心多天而能好都然沒日於起還發成事只作當想看文無開手十用主行方又如前所本見經頭面公同三"
    "已老從動兩長知民樣現分將外但身些與高意進把法此實回二理美點月明力等電水花風雪雨雲山海星光夜愛情"
    "夢歌曲舞春秋冬夏紅白黑藍綠青飛鳥魚龍鳳王李張劉陳楊黃趙周吳徐孫馬朱胡林郭何羅鄭梁謝宋唐許韓馮"
    "鄧曹彭曾蕭田董潘袁蔡蔣余杜葉程蘇魏呂丁任沈姚盧姜崔鍾譚陸汪范金石廖賈韋付鄒孟熊秦邱江尹薛段雷"
    "侯史陶黎賀顧毛郝龔邵萬錢嚴武戴莫孔向湯城市路門東西南北京廣州香港台灣快樂幸福溫柔孤獨寂寞思念"
    "憶間永遠告別再晚安早謝流搖滾謠唱古典爵士話語問題種機關車書體親醫聽讀寫買賣錢難覺認識讓請邊應該"
    "師總結果運場選舉給";

constexpr ByteRange kJapaneseRanges[] = {
    {0xA1, 0xDF, 0, 0, -6},           // half-width katakana
    {0x82, 0x82, 0x9F, 0xF1, 8},      // hiragana
    {0x83, 0x83, 0x40, 0x96, 8},      // katakana
    {0x81, 0x81, 0x40, 0xFC, 2},      // punctuation and symbols (the long vowel mark among them)
    {0x82, 0x82, 0x4F, 0x9A, 2},      // full-width digits and letters
    {0x88, 0x98, 0x40, 0xFC, 4},      // JIS level 1 kanji (0x889F to 0x9872)
    {0x99, 0x9F, 0x40, 0xFC, -2},     // JIS level 2 kanji
    {0xE0, 0xEA, 0x40, 0xFC, -2},
    {0xED, 0xEE, 0x40, 0xFC, -6},     // NEC-selected IBM extensions
    {0xF0, 0xF9, 0x40, 0xFC, -12},     // user-defined (private use)
    {0xFA, 0xFC, 0x40, 0xFC, -6},     // IBM extensions
    {0x84, 0x87, 0x40, 0xFC, -4},     // Cyrillic, box drawing, NEC specials
};

constexpr ByteRange kKoreanRanges[] = {
    {0xB0, 0xC8, 0xA1, 0xFE, 2, kCommonHangul, 8},  // the 2,350 syllables of KS X 1001
    {0x81, 0xC6, 0x41, 0xFE, 2},      // the other syllables of Unified Hangul Code
    {0xA1, 0xA1, 0xA1, 0xFE, 2},      // punctuation
    {0xA3, 0xA3, 0xA1, 0xFE, 2},      // full-width ASCII
    {0xA4, 0xA4, 0xA1, 0xFE, -2},     // jamo
    {0xCA, 0xFD, 0xA1, 0xFE, -4},     // hanja
    {0xC9, 0xC9, 0xA1, 0xFE, -12},     // user-defined
    {0xFE, 0xFE, 0xA1, 0xFE, -12},
    {0xA2, 0xAF, 0xA1, 0xFE, -4},     // symbols, kana, Cyrillic and others
};

constexpr ByteRange kChineseRanges[] = {
    {0xB0, 0xD7, 0xA1, 0xFE, 3, kCommonSimplified, 8},  // GB2312 level 1: 3,755 hanzi
    {0xD8, 0xF7, 0xA1, 0xFE, 0},      // GB2312 level 2
    {0xA1, 0xA1, 0xA1, 0xFE, 2},      // punctuation
    {0xA3, 0xA3, 0xA1, 0xFE, 2},      // full-width ASCII
    {0xAA, 0xAF, 0xA1, 0xFE, -12},     // user-defined
    {0xF8, 0xFE, 0xA1, 0xFE, -12},
    {0xA2, 0xA9, 0xA1, 0xFE, -4},     // symbols, kana, Greek, Cyrillic
    {0x81, 0xFE, 0x40, 0xFE, -4},     // GBK's extension hanzi
};

constexpr ByteRange kTaiwanRanges[] = {
    {0xA4, 0xC5, 0x40, 0xFE, 3, kCommonTraditional, 8},  // the 5,401 frequent hanzi
    {0xC6, 0xC6, 0x40, 0x7E, 3, kCommonTraditional, 8},
    {0xC9, 0xF9, 0x40, 0xFE, 0},      // the 7,652 less frequent ones
    {0xA1, 0xA2, 0x40, 0xFE, 2},      // punctuation and symbols
    {0xA3, 0xA3, 0x40, 0xBF, 2},      // bopomofo
    {0x81, 0xA0, 0x40, 0xFE, -12},     // user-defined
    {0xC6, 0xC8, 0x40, 0xFE, -12},
    {0xFA, 0xFE, 0x40, 0xFE, -12},
};

struct Candidate {
  UINT codePage;
  const ByteRange* ranges;
  std::size_t count;
};

// In the order that breaks ties: charts are most often Japanese, then Korean.
constexpr Candidate kCandidates[] = {
    {kCodePageJapanese, kJapaneseRanges, sizeof kJapaneseRanges / sizeof *kJapaneseRanges},
    {kCodePageKorean, kKoreanRanges, sizeof kKoreanRanges / sizeof *kKoreanRanges},
    {kCodePageChinese, kChineseRanges, sizeof kChineseRanges / sizeof *kChineseRanges},
    {kCodePageTaiwan, kTaiwanRanges, sizeof kTaiwanRanges / sizeof *kTaiwanRanges},
};

// The UTF-8 sequence at s, as a string.
std::string Utf8Character(const std::string& utf8, std::size_t at) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t length = Utf8SequenceLength(s + at, utf8.size() - at);
  return utf8.substr(at, length == 0 ? 1 : length);
}

int Weight(const Candidate& c, std::uint8_t lead, int trail, const std::string& character) {
  for (std::size_t i = 0; i < c.count; ++i) {
    const ByteRange& r = c.ranges[i];
    if (lead < r.leadLow || lead > r.leadHigh) continue;
    if (r.trailLow == 0) return trail < 0 ? r.weight : 0;
    if (trail < r.trailLow || trail > r.trailHigh) continue;
    const bool common = r.common != nullptr && std::string(r.common).find(character) != std::string::npos;
    return common ? r.commonWeight : r.weight;
  }
  return 0;
}

// The sum of the weights of the text's characters outside ASCII; `utf8` is the text decoded,
// one character for each of the text's (single-byte or double-byte) characters.
int Score(const Candidate& c, const std::string& text, const std::string& utf8) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  int score = 0;
  std::size_t at = 0;  // in utf8
  for (std::size_t i = 0; i < text.size() && at < utf8.size(); ++i) {
    const std::string character = Utf8Character(utf8, at);
    at += character.size();
    if (s[i] < 0x80) continue;
    const bool pair = IsDoubleByteLead(c.codePage, s[i]) && i + 1 < text.size();
    score += Weight(c, s[i], pair ? s[i + 1] : -1, character);
    if (pair) ++i;
  }
  return score;
}

}  // namespace

UINT MostPlausibleCodePage(const std::string& text) {
  UINT best = 0;
  int bestScore = 0;
  const std::string sample = text.substr(0, kScoredBytes);
  std::string utf8;
  for (const Candidate& c : kCandidates) {
    if (!CodePageToUtf8(c.codePage, text.data(), text.size(), InvalidBytes::kFail, utf8)) continue;
    if (!CodePageToUtf8(c.codePage, sample.data(), sample.size(), InvalidBytes::kReplace, utf8)) continue;
    const int score = Score(c, sample, utf8);
    if (best == 0 || score > bestScore) {
      best = c.codePage;
      bestScore = score;
    }
  }
  return best;
}
