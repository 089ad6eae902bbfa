// Images loaded ahead on the worker pool: the slots and the log are those of a load without
// prefetching, also for slots skipped or asked for without being added; a file named by several
// ids is decoded once, a reload keeps the unchanged files, and the budget refuses what a load in
// id order refuses, whatever the workers' timing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/gdi32/bmp_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "video/image_prefetch.h"
#include "video/screen.h"

namespace {

std::string Bytes(const CDIB& image) { return std::string(reinterpret_cast<const char*>(image.pData), image.nSize); }

std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class ImagePrefetchTest : public ::testing::Test {
 protected:
  // Every kind of name a chart gives: each format, a name found by another extension, missing,
  // damaged and refused files.
  std::vector<std::string> MixedFiles() const {
    const Picture gradient = Gradient(300, 200);
    const std::string png = ImageMagickFile(gradient, {}, "png");
    std::vector<std::string> files;
    const auto add = [&](const std::string& name, const std::string& bytes) {
      dir.Write(name, bytes);
      files.push_back((dir.path() / name).string());
    };
    add("a.png", png);
    add("b.jpg", ImageMagickFile(gradient, {}, "jpg"));
    add("c.bmp", BuildBmp(Gradient(64, 48), BmpLayout{40, 24}));
    files.push_back((dir.path() / "missing.bmp").string());
    add("d.gif", ImageMagickFile(IndexedPattern(40, 30, 16), {}, "gif"));
    add("cut.png", png.substr(0, png.size() / 2));
    add("text.bmp", std::string(300, 't'));
    dir.Write("e.png", png);
    files.push_back((dir.path() / "e.bmp").string());  // only e.png exists
    add("f.webp", ImageMagickFile(gradient, {}, "webp"));
    return files;
  }

  // Each slot's name and bytes, then the log.
  std::string Describe(const CDDraw& screen, std::size_t count) const {
    std::string slots;
    for (std::size_t id = 0; id < count; ++id) {
      const CDIB* image = screen.ImageInSlot(static_cast<int>(id));
      if (image == nullptr) {
        slots += "empty\n";
        continue;
      }
      slots += std::string(image->szName) + " " + std::to_string(image->GetWidth()) + "x" +
               std::to_string(image->GetHeight()) + " " + std::to_string(std::hash<std::string>()(Bytes(*image))) + "\n";
    }
    return slots + log.text();
  }

  std::string LoadSequentially(const std::vector<std::string>& files) {
    log.clear();
    CDDraw screen;
    for (std::size_t id = 0; id < files.size(); ++id) screen.LoadBmp(files[id].c_str(), static_cast<int>(id));
    return Describe(screen, files.size());
  }

  // Slots `from` on, of which those whose id `added` keeps were added to the prefetch, into
  // `screen`; with `settle`, the workers are given time to finish before any slot is taken.
  std::string LoadAhead(CDDraw& screen, const std::vector<std::string>& files, DecodedImageCache* cache,
                        bool settle = false, std::size_t from = 0,
                        bool (*added)(std::size_t) = [](std::size_t) { return true; }) {
    log.clear();
    ImagePrefetch prefetch(cache);
    for (std::size_t id = 0; id < files.size(); ++id) {
      if (added(id)) prefetch.Add(static_cast<int>(id), files[id].c_str());
    }
    prefetch.Start();
    if (settle) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (std::size_t id = from; id < files.size(); ++id) {
      const char* name = files[id].c_str();
      screen.PlaceImage(name, static_cast<int>(id), prefetch.Take(static_cast<int>(id), name));
    }
    return Describe(screen, files.size());
  }

  std::string LoadAhead(const std::vector<std::string>& files, std::size_t from, bool (*added)(std::size_t)) {
    CDDraw screen;
    return LoadAhead(screen, files, nullptr, false, from, added);
  }

  // A BMP file of exactly `bytes` bytes (at least 1,000): a small picture and bytes after it.
  std::string BmpFile(const std::string& name, std::size_t bytes, std::uint32_t shade = 0) const {
    Picture picture = Gradient(16, 16);
    for (std::uint32_t& pixel : picture.pixels) pixel ^= shade;
    std::string file = BuildBmp(picture, BmpLayout{40, 24});
    file.resize(bytes, '\0');
    return dir.Write(name, file).string();
  }

  TempDir dir;
  LogCapture log;
};

TEST_F(ImagePrefetchTest, LoadAheadGivesTheSequentialSlotsAndLog) {
  const std::vector<std::string> files = MixedFiles();
  const std::string sequential = LoadSequentially(files);
  ASSERT_NE(sequential.find("Open Error"), std::string::npos) << sequential;
  ASSERT_NE(sequential.find("FormatError"), std::string::npos) << sequential;
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(LoadAhead(files, 0, [](std::size_t) { return true; }), sequential) << "round " << round;
  }
}

TEST_F(ImagePrefetchTest, SlotsNotAddedOrSkippedLoadAsAlone) {
  const std::vector<std::string> files = MixedFiles();
  const std::string sequential = LoadSequentially(files);
  const std::string ahead = LoadAhead(files, 1, [](std::size_t id) { return id % 2 == 0; });
  // Slot 0 was added but never taken: it stays empty, and the rest are as loaded alone.
  const std::size_t firstLine = sequential.find('\n') + 1;
  EXPECT_EQ(ahead.substr(0, 6), "empty\n");
  EXPECT_EQ(ahead.substr(6), sequential.substr(firstLine));
}

// A file named by several ids (by other names too: case, another extension's fallback) is
// read and decoded once, its bytes shared by the slots, which show what loads of their own
// would; a file that failed is tried again by each id.
TEST_F(ImagePrefetchTest, FileNamedBySeveralIdsIsDecodedOnce) {
  const std::vector<std::string> mixed = MixedFiles();
  std::vector<std::string> files;
  for (int copy = 0; copy < 3; ++copy) files.insert(files.end(), mixed.begin(), mixed.end());
  files.push_back((dir.path() / "A.PNG").string());
  const std::string sequential = LoadSequentially(files);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DecodedImageCache cache;
    CDDraw screen;
    EXPECT_EQ(LoadAhead(screen, files, &cache, round % 2 == 1), sequential);
    EXPECT_EQ(cache.Size(), 6u) << "the files that loaded, once each";
    for (std::size_t id = mixed.size(); id < files.size(); ++id) {
      const CDIB* image = screen.ImageInSlot(static_cast<int>(id));
      const CDIB* first = screen.ImageInSlot(static_cast<int>(id == files.size() - 1 ? 0 : id % mixed.size()));
      if (first == nullptr) continue;
      ASSERT_NE(image, nullptr) << files[id];
      EXPECT_NE(image, first) << "each slot has an image of its own";
      EXPECT_EQ(image->pData, first->pData) << files[id] << " shares the bytes of its first slot";
    }
  }
}

// A reload keeps the images of the files it names again, unless they changed, and lets the
// others go before it loads anything. A file rewritten to the same size with its old time
// shows which: it keeps the bytes loaded first.
TEST_F(ImagePrefetchTest, ReloadKeepsTheImagesOfUnchangedFilesOnly) {
  const std::string kept = BmpFile("kept.bmp", 5000, 0x11);
  const std::string gone = BmpFile("gone.bmp", 5000, 0x22);
  const std::string touched = BmpFile("touched.bmp", 5000, 0x33);
  DecodedImageCache cache;
  std::string keptBytes;
  {
    CDDraw screen;
    LoadAhead(screen, {kept, gone, touched}, &cache);
    ASSERT_EQ(cache.Size(), 3u);
    keptBytes = Bytes(*screen.ImageInSlot(0));
  }
  const auto keptTime = std::filesystem::last_write_time(kept);
  BmpFile("kept.bmp", 5000, 0x44);
  std::filesystem::last_write_time(kept, keptTime);
  BmpFile("touched.bmp", 5000, 0x55);
  std::filesystem::last_write_time(touched, keptTime + std::chrono::seconds(5));

  CDDraw screen;
  ImagePrefetch prefetch(&cache);
  prefetch.Add(0, kept.c_str());
  prefetch.Add(1, touched.c_str());
  prefetch.Start();
  EXPECT_EQ(cache.Size(), 1u) << "gone.bmp and the old touched.bmp let go first";
  screen.PlaceImage(kept.c_str(), 0, prefetch.Take(0, kept.c_str()));
  screen.PlaceImage(touched.c_str(), 1, prefetch.Take(1, touched.c_str()));
  ASSERT_NE(screen.ImageInSlot(0), nullptr);
  ASSERT_NE(screen.ImageInSlot(1), nullptr);
  EXPECT_EQ(Bytes(*screen.ImageInSlot(0)), keptBytes)
      << "taken from the cache, not read again";
  EXPECT_EQ(Bytes(*screen.ImageInSlot(1)), FileBytes(touched))
      << "read anew";
  EXPECT_EQ(cache.Size(), 2u);
}

// Past the chart's budget a file is refused with one line, before it is read, however many ids
// name it; a file shared by several ids counts once, an image that fits exactly loads, and a
// smaller one after a refusal still loads. The refusals are those of a load in id order whether
// the workers have finished before the slots are taken or not.
TEST_F(ImagePrefetchTest, FilesPastTheImageBudgetAreRefusedWithOneLineEach) {
  const std::string png = ImageMagickFile(Gradient(300, 200), {}, "png");  // 180,054 bytes as a BMP file
  const std::string a = BmpFile("a.bmp", 600000), b = BmpFile("b.bmp", 448577), c = BmpFile("c.bmp", 268522);
  const std::string d = BmpFile("d.bmp", 1000), p = dir.Write("p.png", png).string();
  const std::string cut = dir.Write("cut.png", png.substr(0, png.size() / 2)).string();
  const std::string missing = (dir.path() / "missing.bmp").string();
  // y, a PNG file long to read, is likely to reach the budget after z, which is read at once.
  const std::string x = BmpFile("x.bmp", 300000), z = BmpFile("z.bmp", 400000);
  const std::string y = dir.Write("y.png", ImageMagickFile(Gradient(400, 500), {}, "png") + std::string(16 << 20, 'j')).string();
  struct Case {
    const char* why;
    std::vector<std::string> files;
    std::vector<bool> loaded;
    std::vector<std::string> refused;  // one line each, in id order
    std::size_t cached;                // the files loaded, once each
  };
  const Case cases[] = {
      {"a + c is exactly the budget, a + b one byte more; the cut file is refused before it is decoded",
       {a, b, a, b, p, c, cut, d, missing},
       {true, false, true, false, true, true, false, false, false},
       {b, cut, d},
       3},
      {"y (600,054 bytes) fits after x whatever z, loaded ahead, holds of the room", {x, y, z, x}, {true, true, false, true}, {z}, 2},
  };
  setenv("VELMORA_IMAGE_BUDGET_MB", "1", 1);
  for (const Case& c : cases) {
    std::string expectedLog;
    for (const std::string& file : c.refused) {
      expectedLog += "CDDraw::LoadBmp " + file +
                     " refused: the chart's images would take more than 1 MiB (VELMORA_IMAGE_BUDGET_MB)\n";
    }
    for (const std::string& file : c.files) {
      if (file == missing) expectedLog += "CDDraw::LoadBmp " + file + " Open Error\n";
    }
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(c.why) + ", round " + std::to_string(round));
      DecodedImageCache cache;
      CDDraw screen;
      const std::string slots = LoadAhead(screen, c.files, &cache, round % 2 == 1);
      std::vector<bool> loaded;
      for (std::size_t id = 0; id < c.files.size(); ++id) loaded.push_back(screen.ImageInSlot(static_cast<int>(id)) != nullptr);
      EXPECT_EQ(loaded, c.loaded) << slots;
      EXPECT_EQ(log.text(), expectedLog);
      EXPECT_EQ(cache.Size(), c.cached) << "nothing refused is kept";
    }
  }
  unsetenv("VELMORA_IMAGE_BUDGET_MB");
}

}  // namespace
