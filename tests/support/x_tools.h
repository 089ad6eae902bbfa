// X client programs for tests on an Xvfb display of their own: a program run to its end (no
// shell), with or without its standard output, and a screenshot of the whole screen through
// ImageMagick's import.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/png_image.h"

extern char** environ;

// The program's exit status, -1 when it could not start or did not end normally.
inline int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The program's standard output, without the final newline; empty when it could not start or
// did not end with status 0.
inline std::string ProgramOutput(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  char buffer[256];
  for (ssize_t n; started && (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(fds[0]);
  int status = 0;
  if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// Reads a binary PPM (P6, maximum 255) as ImageMagick writes it.
inline bool ReadPpm(const std::string& path, PixelImage& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) return false;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (static_cast<std::size_t>(in.gcount()) != rgb.size()) return false;
  image.pixels.resize(rgb.size() / 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
  }
  return true;
}

// The screen of `display`, through a PPM file at `path`.
inline bool Screenshot(const std::string& display, const std::string& path, PixelImage& image) {
  return RunProgram({"import", "-display", display, "-window", "root", "-depth", "8", "ppm:" + path}) == 0 &&
         ReadPpm(path, image);
}

// The width x height pixels of `image` from (left, top), which the caller keeps inside it.
inline PixelImage Crop(const PixelImage& image, int left, int top, int width, int height) {
  PixelImage part;
  part.width = width;
  part.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) part.pixels.push_back(image.at(left + x, top + y));
  }
  return part;
}
