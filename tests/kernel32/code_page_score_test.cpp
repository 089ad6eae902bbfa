// Which code page a chart's short texts are read in: song titles, artists and genres of 2 to 40
// characters, written for this table, in each code page charts come in. The texts at even
// places set the weights of the plausibility score (platform/kernel32/code_page_score.cpp); the
// ones at odd places are held out, and the hit rate on them is what the test reports and holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel32/text_encoding.h"
#include "tests/support/chart_text_samples.h"

namespace {

struct Language {
  const char* name;
  const char* encoding;  // iconv's name
  unsigned codePage;
  std::vector<std::string> texts;  // in UTF-8
};

const std::vector<std::string> kJapanese = {
    "桜", "夜空", "約束", "ありがとう", "さくら", "夢の続き", "星に願いを", "恋心", "雪国", "君の名前",
    "残酷な天使のテーゼ", "ハードコア", "トランス", "青い鳥", "花火", "風の詩", "東京", "月光", "千本桜", "高橋洋子", "田中一郎", "歌声",
    "春風", "秋桜", "天体観測", "夏祭り", "ロック", "テクノ", "ユーロビート", "初恋", "海辺の街で君を待つ", "光の速さで", "鈴木",
    "夕焼け", "森の中", "黒猫", "白い恋人達", "電子音楽", "未来へ", "涙", "遥か彼方", "空色デイズ", "紅蓮の弓矢", "絶対零度", "幻想曲",
    "宇宙戦艦", "佐藤健", "ジャズ", "氷の世界", "雨音",
};
const std::vector<std::string> kKorean = {  // the last ten hold syllables outside KS X 1001 too
    "사랑", "이별", "봄날", "눈꽃", "하늘", "바람", "그대에게", "너의 이름은", "밤하늘의 별", "첫사랑", "작은 새", "푸른 바다",
    "겨울왕국", "달빛 소나타", "꿈의 노래", "나비", "별빛", "시간여행", "우리들의 이야기", "아리랑", "김민수", "이지은", "박서준",
    "발라드", "댄스", "트랜스", "하드코어", "피아노", "가을 편지", "벚꽃 엔딩", "응답하라", "너를 만나", "비밀번호",
    "기억의 습작", "소나기", "흰수염", "여름밤", "강남", "서울의 달", "고백", "똠얌꿍", "햏자", "뷁", "쌰랄라", "밤양갱",
    "좋은 날", "거짓말", "한숨", "불꽃놀이", "노을",
};
const std::vector<std::string> kSimplified = {
    "爱情", "月亮", "朋友", "梦想", "青春", "晚安", "星空", "告白气球", "小幸运", "演员", "稻香", "说好不哭", "流行", "电子",
    "摇滚", "周杰伦", "王菲", "陈奕迅", "后来", "东风破", "夜曲", "听海", "光年之外", "起风了", "红豆", "双截棍", "飞鸟", "思念",
    "花海", "远方", "平凡之路", "孤勇者", "年少有为", "我们的歌", "江南", "成都", "消愁", "体面", "匆匆那年", "春天里", "大鱼",
    "凉凉", "李白", "刘德华", "张学友", "舞曲", "民谣", "北京欢迎你", "海阔天空", "童话",
};
const std::vector<std::string> kTraditional = {
    "愛情", "月亮", "朋友", "夢想", "青春", "晚安", "星空", "告白氣球", "小幸運", "演員", "稻香", "說好不哭", "流行", "電子",
    "搖滾", "周杰倫", "王菲", "陳奕迅", "後來", "東風破", "夜曲", "聽海", "光年之外", "起風了", "紅豆", "雙截棍", "飛鳥", "思念",
    "花海", "遠方", "平凡之路", "孤勇者", "年少有為", "我們的歌", "江南", "成都", "消愁", "體面", "匆匆那年", "春天裡", "大魚",
    "涼涼", "李白", "劉德華", "張學友", "舞曲", "民謠", "北京歡迎你", "海闊天空", "童話",
};

const Language kLanguages[] = {
    {"Japanese", "CP932", kCodePageJapanese, kJapanese},
    {"Korean", "CP949", kCodePageKorean, kKorean},
    {"Simplified Chinese", "GBK", kCodePageChinese, kSimplified},
    {"Traditional Chinese", "BIG5", kCodePageTaiwan, kTraditional},
    {"Japanese in UTF-8", "UTF-8", kCodePageUtf8, kJapanese},
};

std::size_t Characters(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
  return count;
}

UINT Detected(const Language& language, const std::string& text) {
  const std::string line = "#TITLE " + EncodeText(text, language.encoding) + "\r\n";
  return DetectTextCodePage(line.data(), line.size());
}

TEST(CodePageScore, ShortTextsAreReadInTheirOwnCodePage) {
  ScopedEncodingOverride none(nullptr);
  for (const Language& language : kLanguages) {
    int right[2] = {0, 0};
    int total[2] = {0, 0};
    for (std::size_t i = 0; i < language.texts.size(); ++i) {
      const std::string& text = language.texts[i];
      const int heldOut = static_cast<int>(i % 2);
      const bool hit = Detected(language, text) == language.codePage;
      right[heldOut] += hit;
      ++total[heldOut];
      if (!hit) std::printf("%s: %s read as code page %u\n", language.name, text.c_str(), Detected(language, text));
      if (heldOut == 1 && Characters(text) <= 2) {
        EXPECT_TRUE(hit) << language.name << ": " << text;
      }
    }
    std::printf("%s: %d of %d right in the tuning half, %d of %d held out\n", language.name, right[0], total[0],
                right[1], total[1]);
    EXPECT_GE(right[1] * 10, total[1] * 9) << language.name << ": under 90 %% of the held-out texts";
  }
}

}  // namespace
