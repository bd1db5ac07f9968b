// folder_windows.h - the parts of folder.h's scratch folder that differ on
// Windows, over std::filesystem, as Windows has no lstat or mkdtemp and
// keeps names in UTF-16. Paths are UTF-8 with forward slashes, as the
// tests join them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// The names in the folder, sorted, without "." and ".."; none when it
// cannot be read.
inline std::vector<std::string> FolderNames(const std::string &dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(std::filesystem::u8path(dir), ec),
       end;
       !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}

// Removes path and everything below it, read-only files too. True when
// nothing of it is left.
inline bool RemoveTree(const std::string &path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::u8path(path);
  for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end;
       it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add,
                    ec);
  fs::remove_all(p, ec);
  return !fs::exists(fs::symlink_status(p, ec));
}

// Makes a fresh folder "<prefix>XXXXXX" in the system's temporary folder
// and gives its path; "" when it cannot.
inline std::string MakeFreshFolder(const std::string &prefix) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec)
    return "";
  std::random_device seed;
  std::mt19937 next(seed());
  const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i)
      name += letters[next() % (sizeof letters - 1)];
    fs::path dir = temp / fs::u8path(name);
    if (fs::create_directory(dir, ec))
      return dir.generic_u8string();
    if (ec)
      return "";
  }
  return "";
}
