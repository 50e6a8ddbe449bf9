// kx_gallery: every component family of the toolkit on one skinned main form.
//
//   kx_gallery                     live, in an SDL2 window (needs a display)
//   kx_gallery --headless FOLDER   no display: writes one PNG per page and state into FOLDER
//   kx_gallery --layout            live, and prints where the caption buttons are on the screen
//                                  (used to drive the live window from outside, e.g. with xdotool)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Gallery.h"

namespace {

bool Save(kxhost::THeadlessHost& host, TGallery& g, const std::string& file, bool desktop) {
  const bool ok = desktop ? host.SaveDesktopPNG(file) : host.SaveWindowPNG(g.MainForm()->Handle(), file);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
  return ok;
}

std::string PageFileName(const std::string& name) {
  std::string s = "page-";
  for (char c : name) s += (c == ' ') ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
  return s + ".png";
}

int RunHeadless(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "kx_gallery: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  kxhost::TDesktopOptions opt;
  opt.Width = 1280;
  opt.Height = 800;
  kxhost::THeadlessHost host(opt);
  int failures = 0;
  {
    TGallery g;
    g.MainForm()->Show();
    host.Step(500);
    for (std::size_t i = 0; i < g.Pages().size(); ++i) {
      g.ShowPage(int(i));
      host.Step(300);
      const auto path = [&](const std::string& f) { return (std::filesystem::path(folder) / f).string(); };
      failures += !Save(host, g, path(PageFileName(g.Pages()[i].Name)), false);
      for (const TGalleryShot& shot : g.Pages()[i].Shots) {
        if (shot.Prepare) shot.Prepare(g, host);
        host.RunScript();
        host.Step(100);
        failures += !Save(host, g, path(shot.File), shot.Desktop);
        if (shot.Undo) shot.Undo(g, host);
        host.RunScript();
        host.Step(100);
      }
    }
  }
  return failures ? 1 : 0;
}

int RunLive(bool printLayout) {
  kxhost::TLiveHost host;
  if (!host.Ok()) {
    std::fprintf(stderr, "kx_gallery: no display (%s); use --headless FOLDER\n", host.Error().c_str());
    return 1;
  }
  TGallery g;
  g.MainForm()->Show();
  if (printLayout) {
    host.RunFor(300);
    TRect r;
    GetWindowRect(g.MainForm()->Handle(), &r);
    // The system buttons sit 40, 68 and 96 px from the right edge, one pixel below the top.
    std::printf("window %d %d %d %d\n", r.Left, r.Top, r.Right, r.Bottom);
    std::printf("close %d %d\n", r.Right - 40 + 19, r.Top + 10);
    std::printf("maximize %d %d\n", r.Right - 68 + 14, r.Top + 10);
    std::printf("minimize %d %d\n", r.Right - 96 + 14, r.Top + 10);
    std::fflush(stdout);
  }
  return host.Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--headless") == 0) return RunHeadless(argv[2]);
  if (argc == 1) return RunLive(false);
  if (argc == 2 && std::strcmp(argv[1], "--layout") == 0) return RunLive(true);
  std::fprintf(stderr, "usage: kx_gallery [--headless FOLDER | --layout]\n");
  return 2;
}
