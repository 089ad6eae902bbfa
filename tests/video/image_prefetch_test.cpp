// Images loaded ahead on the worker pool: the slots and the log are those of a load without
// prefetching, also for slots skipped or asked for without being added.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/gdi32/bmp_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "video/image_prefetch.h"
#include "video/screen.h"

namespace {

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
      const std::string bytes(reinterpret_cast<const char*>(image->pData), image->nSize);
      slots += std::string(image->szName) + " " + std::to_string(image->GetWidth()) + "x" +
               std::to_string(image->GetHeight()) + " " + std::to_string(std::hash<std::string>()(bytes)) + "\n";
    }
    return slots + log.text();
  }

  std::string LoadSequentially(const std::vector<std::string>& files) {
    log.clear();
    CDDraw screen;
    for (std::size_t id = 0; id < files.size(); ++id) screen.LoadBmp(files[id].c_str(), static_cast<int>(id));
    return Describe(screen, files.size());
  }

  // Slots `from` on, of which those whose id `added` keeps were added to the prefetch.
  std::string LoadAhead(const std::vector<std::string>& files, std::size_t from, bool (*added)(std::size_t)) {
    log.clear();
    CDDraw screen;
    ImagePrefetch prefetch;
    for (std::size_t id = 0; id < files.size(); ++id) {
      if (added(id)) prefetch.Add(static_cast<int>(id), files[id].c_str());
    }
    prefetch.Start();
    for (std::size_t id = from; id < files.size(); ++id) {
      const char* name = files[id].c_str();
      screen.PlaceImage(name, static_cast<int>(id), prefetch.Take(static_cast<int>(id), name));
    }
    return Describe(screen, files.size());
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

}  // namespace
