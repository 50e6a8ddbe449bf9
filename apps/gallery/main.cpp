// kx_gallery: every component family of the toolkit on one skinned main form.
//
//   kx_gallery                     live on the X display: the forms are windows of the desktop
//   kx_gallery --desktop           live, the whole imitation desktop in one SDL2 window
//   kx_gallery --headless FOLDER   no display: writes one PNG per page and state into FOLDER
//   kx_gallery --layout            live, and prints where the caption buttons are on the screen
//                                  (used to drive the live window from outside, e.g. with xdotool);
//                                  with --desktop, the positions are inside the SDL window
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Gallery.h"
#include "host/X11Host.h"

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

template <class THost>
int RunLive(THost& host, bool printLayout) {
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
    // "page <name with dashes> x y": the centre of the control that switches to the page
    for (std::size_t i = 0; i < g.Pages().size(); ++i) {
      TControl* c = g.PageSwitch(int(i));
      if (!c) continue;
      const TPoint p = c->ClientToScreen(TPoint{c->Width() / 2, c->Height() / 2});
      std::string name = g.Pages()[i].Name;
      for (char& ch : name)
        if (ch == ' ') ch = '-';
      std::printf("page %s %d %d\n", name.c_str(), p.X, p.Y);
    }
    std::fflush(stdout);
  }
  return host.Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--headless") == 0) return RunHeadless(argv[2]);
  bool desktop = false, layout = false, bad = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--desktop") == 0)
      desktop = true;
    else if (std::strcmp(argv[i], "--layout") == 0)
      layout = true;
    else
      bad = true;
  }
  if (bad) {
    std::fprintf(stderr, "usage: kx_gallery [--headless FOLDER | [--desktop] [--layout]]\n");
    return 2;
  }
  if (desktop) {
    kxhost::TLiveHost host;
    return RunLive(host, layout);
  }
  kxhost::TX11Host host;
  return RunLive(host, layout);
}
