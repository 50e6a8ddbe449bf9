// A small skinned application written against the installed KxSkin package: a skinned form with a
// title and a close button in its title bar, a panel, a label, a check box, a button and an SVG
// icon of the default skin, all built in code.
//
//   kxskin_consumer                    runs live: the form is a window of the X11 desktop (needs a display)
//   kxskin_consumer --headless out.png shows the form on the in-memory desktop, ticks the check
//                                      box, presses the button and writes the desktop to out.png
#include <cstdio>
#include <cstring>
#include <string>

#include "host/Host.h"
#include "host/X11Host.h"
#include "uKxSkinButton.h"
#include "uKxSkinCheckBox.h"
#include "uKxSkinForm.h"
#include "uKxSkinLabel.h"
#include "uKxSkinNCButton.h"
#include "uKxSkinNCLabel.h"
#include "uKxSkinPanel.h"
#include "uKxSkinResManager.h"
#include "uKxSkinSvgImage.h"
#include "vcl/Forms.h"

namespace {

struct TMainWindow {
  TForm* Form = nullptr;
  TKxSkinCheckBox* Check = nullptr;
  TKxSkinButton* Button = nullptr;
};

TMainWindow Build() {
  TMainWindow w;
  Application->SetTitle("KxSkin consumer");
  Application->CreateForm(w.Form);
  TForm* form = w.Form;
  form->SetCaption("Hello, KxSkin");
  form->SetBounds(0, 0, 420, 260);
  form->SetPosition(poScreenCenter);

  new TKxSkinForm(form);  // skins the frame and the title bar of its owner form
  auto* close = new TKxSkinSystemButton(form);  // caption-bar controls register with the form
  close->SetKind(bkClose);
  auto* title = new TKxSkinNCLabel(form);  // the title text, taken from the form's caption
  title->Pos()->SetXValue(10);
  title->Pos()->SetYValue(6);
  title->Font()->SetStyle({fsBold});

  auto* panel = new TKxSkinPanel(form);
  panel->SetParent(form);
  panel->SetBounds(16, 16, 372, 60);
  panel->SetAlpha(160);

  auto* label = new TKxSkinLabel(form);
  label->SetParent(panel);
  label->SetLeft(12);
  label->SetTop(20);
  label->SetCaption("Tick the box, then press the button.");

  w.Check = new TKxSkinCheckBox(form);
  w.Check->SetParent(form);
  w.Check->SetBounds(16, 100, 200, 17);
  w.Check->SetCaption("Remember me");

  w.Button = new TKxSkinButton(form);
  w.Button->SetParent(form);
  w.Button->SetBounds(16, 140, 120, 30);
  w.Button->SetCaption("Press me");

  // An icon of the default skin's SVG set: linking the package is all it takes.
  auto* icon = new TKxSkinSvgImage(form);
  icon->SetParent(form);
  icon->SetBounds(148, 143, 24, 24);
  icon->SetKxResID("KxSvg_check");
  w.Button->OnClick = [label, check = w.Check](TObject*) {
    label->SetCaption(check->Checked() ? "Pressed, and you will be remembered." : "Pressed.");
  };
  return w;
}

// The centre of a control in screen coordinates, where the headless host clicks.
TPoint Centre(TControl* c) { return c->ClientToScreen(Point(c->Width() / 2, c->Height() / 2)); }

int RunHeadless(const std::string& png) {
  kxhost::TDesktopOptions options;
  options.Width = 640;
  options.Height = 400;
  kxhost::THeadlessHost host(options);
  TMainWindow w = Build();
  w.Form->Show();
  host.Step(300);
  const TPoint check = Centre(w.Check);
  host.Click(check.X, check.Y);
  const TPoint button = Centre(w.Button);
  host.Click(button.X, button.Y);
  host.MouseMove(4, 4);  // leave the button so the picture shows it at rest
  host.RunScript();
  host.Step(300);
  const bool saved = host.SaveDesktopPNG(png);
  const bool checked = w.Check->Checked();
  const bool svg = TKxSkinResManagerObj()->GetImageByName("KxSvg_check") != nullptr;
  delete w.Form;
  if (!svg) {
    std::fprintf(stderr, "kxskin_consumer: the skin's SVG icons are missing\n");
    return 1;
  }
  if (!saved) {
    std::fprintf(stderr, "kxskin_consumer: cannot write %s\n", png.c_str());
    return 1;
  }
  if (!checked) {
    std::fprintf(stderr, "kxskin_consumer: the click did not tick the check box\n");
    return 1;
  }
  std::printf("wrote %s\n", png.c_str());
  return 0;
}

int RunLive() {
  kxhost::TX11Host host;  // the forms become windows of the user's X11 desktop
  if (!host.Ok()) {
    std::fprintf(stderr, "kxskin_consumer: no display (%s); use --headless out.png\n", host.Error().c_str());
    return 1;
  }
  TMainWindow w = Build();
  w.Form->Show();
  const int code = host.Run();
  delete w.Form;
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--headless") == 0) return RunHeadless(argv[2]);
  if (argc == 1) return RunLive();
  std::fprintf(stderr, "usage: kxskin_consumer [--headless out.png]\n");
  return 2;
}
