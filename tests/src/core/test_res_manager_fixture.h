// Fixture shared by the resource manager tests: a fresh default skin per test, a private temporary
// folder and registry file, and pixel comparisons.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/Bitmap32.h"
#include "helpers_core.h"
#include "uKxSkinResManager.h"
#include "win/Registry.h"

namespace kxtest {

inline bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         (a.Empty() || std::memcmp(a.Bits(), b.Bits(), std::size_t(a.Width()) * std::size_t(a.Height()) * 4) == 0);
}

// A w x h blend-mode image whose pixels encode their coordinates and tag.
inline TBitmap32 TaggedImage(int w, int h, int tag) {
  TBitmap32 b = CoordBitmap(w, h, tag);
  b.SetDrawMode(dmBlend);
  return b;
}

class ResManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("kx_resmgr_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
    // A registry of our own, without an install folder unless a test records one.
    kxwin::SetRegistryFile((FDir / "registry.ini").string());
    gKxDesignBasePath.clear();
    Mgr()->SetOnGetImage(nullptr);
    Mgr()->Reload();
    Mgr()->RunTimeImageList()->Bitmaps()->Clear();  // files cached by earlier tests
  }
  void TearDown() override {
    Mgr()->SetOnGetImage(nullptr);
    gKxDesignBasePath.clear();
    kxwin::SetRegistryFile("");
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }

  TKxSkinResManager* Mgr() const { return TKxSkinResManagerObj(); }
  TKxSkinImageList* Main() const { return TKxSkinResManagerObj()->ImageList(); }
  std::string TempPath(const std::string& name) const { return (FDir / name).string(); }
  // Writes text to a file in the temporary folder and returns its path.
  std::string WriteTemp(const std::string& name, const std::string& text) const {
    std::filesystem::path p = FDir / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  std::filesystem::path FDir;
};

}  // namespace kxtest
