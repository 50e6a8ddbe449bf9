// skingen: draws the default skin and writes the skin data module's form file.
//
//   kx_skingen [form.txt]               draw the catalogue, write the form (default
//                                       resources/KxSkinResDM.txt under KX_SOURCE_DIR or ".")
//   kx_skingen --sheet form.txt out.png read a form and render its contact sheet
//   kx_skingen --backgrounds folder     write the form background pictures (JPEG)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Backgrounds.h"
#include "ContactSheet.h"
#include "SkinArt.h"
#include "SvgIcons.h"
#include "uKxSkinResDM.h"
#include "uKxSkinSvgImageList.h"
#include "vcl/Streaming.h"

namespace {

std::string DefaultFormPath() {
  const char* src = std::getenv("KX_SOURCE_DIR");
  return std::string(src ? src : ".") + "/resources/KxSkinResDM.txt";
}

int Generate(const std::string& path) {
  TKxSkinResDM dm(nullptr);
  dm.SetName("KxSkinResDM");
  TKxSkinImageList* list = dm.KxSkinImageListMain();
  list->SetDesignLeft(48);
  list->SetDesignTop(24);
  auto* svg = dynamic_cast<TKxSkinSvgImageList*>(dm.KxSkinImageListSvg());
  if (!svg) throw std::runtime_error("the SVG image list is not installed");
  svg->SetDesignLeft(176);
  svg->SetDesignTop(24);
  for (const auto& icon : skinart::SvgIcons()) {
    TKxSvgBrush brush;
    brush.SetSource(icon.Source);
    svg->AddSvg(icon.ResID, &brush, icon.Description);
  }
  for (const auto& e : skinart::Catalogue()) {
    auto img = skinart::DrawEntry(e);
    TKxSkinBitmapItem* item = list->Bitmaps()->Add();
    item->SetResID(e.ResID);
    item->SetBitmap(img.get());
  }
  std::string text = ComponentToText(&dm);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    if (f) std::fclose(f);
    return 1;
  }
  std::fclose(f);
  std::printf("%s: %d images, %d SVG icons, %zu bytes\n", path.c_str(), list->Bitmaps()->Count(), svg->Images()->Count(),
              text.size());
  return 0;
}

int Sheet(const std::string& form, const std::string& png) {
  RegisterKxSkinResDMClasses();
  TKxSkinResDM dm(nullptr);
  ReadComponentResFile(form, &dm);
  RenderContactSheet(*dm.KxSkinImageListMain(), png);
  std::printf("%s\n", png.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && std::strcmp(argv[1], "--sheet") == 0) {
      if (argc != 4) {
        std::fprintf(stderr, "usage: kx_skingen --sheet form.txt out.png\n");
        return 2;
      }
      return Sheet(argv[2], argv[3]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--backgrounds") == 0) {
      if (argc != 3) {
        std::fprintf(stderr, "usage: kx_skingen --backgrounds folder\n");
        return 2;
      }
      return skinart::WriteBackgrounds(argv[2]) ? 0 : 1;
    }
    return Generate(argc >= 2 ? argv[1] : DefaultFormPath());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kx_skingen: %s\n", e.what());
    return 1;
  }
}
