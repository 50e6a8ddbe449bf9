// The "Bars" page: progress bars (plain, with a glowing caption, as sliders with a thumb) and the
// colour track bars over hue, saturation and brightness. One progress bar runs while the page
// shows.
#include <cmath>
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxHLSTrackBar.h"
#include "uKxSkinLabel.h"
#include "uKxSkinProgressBar.h"
#include "uKxSkinToolbar.h"
#include "gfx/Polygons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

namespace {

// The progress bar's Caption is its own caption object, so it is placed without one.
TKxSkinProgressBar* Bar(TWinControl* form, const TRect& area, int x, int y) {
  auto* b = new TKxSkinProgressBar(form);
  b->SetParent(form);
  b->SetBounds(area.Left + x, area.Top + y, 260, 17);
  return b;
}

// Four 24 px glyphs for the tool bar: a page, a folder, a disk and a gear-like star.
TImageList* ToolGlyphs(TComponent* owner) {
  auto* images = new TImageList(owner, 24, 24);
  const TColor32 ink = Color32(38, 150, 214), dark = Color32(24, 96, 150);
  for (int i = 0; i < 4; ++i) {
    TBitmap32 f(24, 24);
    f.Clear(0);
    switch (i) {
      case 0:
        PolygonFS(f, Rectangle(FloatRect(5, 3, 19, 21)), ink);
        for (int k = 0; k < 3; ++k) f.HorzLineS(8, 8 + k * 4, 16, Color32(255, 255, 255));
        break;
      case 1:
        PolygonFS(f, Rectangle(FloatRect(3, 6, 11, 9)), dark);
        PolygonFS(f, Rectangle(FloatRect(3, 8, 21, 19)), ink);
        break;
      case 2:
        PolygonFS(f, Rectangle(FloatRect(4, 4, 20, 20)), dark);
        PolygonFS(f, Rectangle(FloatRect(8, 4, 16, 10)), Color32(255, 255, 255));
        PolygonFS(f, Rectangle(FloatRect(7, 13, 17, 20)), ink);
        break;
      default: {
        TArrayOfFloatPoint star;
        for (int k = 0; k < 16; ++k) {
          const float a = 3.14159265f * float(k) / 8.f, r = k % 2 ? 5.f : 10.f;
          star.push_back(FloatPoint(12.f + r * std::cos(a), 12.f + r * std::sin(a)));
        }
        PolygonFS(f, star, ink);
        PolygonFS(f, Circle(12.f, 12.f, 3.f), Color32(255, 255, 255));
      }
    }
    images->AddBitmap32(f);
  }
  return images;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  (void)g;
  // A tool bar: three grouped view buttons, a separator, momentary buttons, one with a menu.
  auto* bar = new TKxSkinToolbar(form);
  bar->SetParent(form);
  bar->SetAlign(alNone);
  bar->SetBounds(area.Left + 16, area.Top + 300, 560, 64);
  bar->SetButtonHeight(58);
  bar->SetButtonWidth(72);
  bar->SetImages(ToolGlyphs(form));
  auto* recent = new TPopupMenu(form);
  for (const char* name : {"report.txt", "notes.md"}) {
    auto* m = new TMenuItem(recent);
    m->SetCaption(name);
    recent->Items()->Add(m);
  }
  const char* captions[] = {"New", "Open", "Save", "", "Settings"};
  const int images[] = {0, 1, 2, -1, 3};
  for (int i = 0; i < 5; ++i) {
    TKxSkinToolbarItem* it = bar->Items()->Add();
    if (!*captions[i]) {
      it->SetKind(tkSpacer);
      continue;
    }
    it->Text()->SetText(captions[i]);
    it->SetImageIndex(images[i]);
  }
  bar->Items()->Items(1)->SetDropdownMenu(recent);
  bar->Items()->Items(4)->SetGroupIndex(1);
  bar->Items()->Items(4)->SetAllowAllUp(true);
  bar->Items()->Items(4)->SetDown(true);

  Place<TKxSkinLabel>(form, area, 16, 16, 0, 0, "Progress");
  const int values[] = {0, 35, 100};
  for (int i = 0; i < 3; ++i) {
    auto* p = Bar(form, area, 16, 44 + i * 30);
    p->SetValue(values[i]);
  }
  auto* captioned = Bar(form, area, 16, 134);
  captioned->SetValue(62);
  captioned->Caption()->SetText("62 %");
  captioned->Caption()->Font()->SetColor(TColor(0x333333));
  captioned->Caption()->Light()->SetActive(true);

  // A running bar: it fills while the page shows and starts again when it is full.
  auto* running = Bar(form, area, 16, 164);
  running->SetValue(0);
  running->Caption()->SetText("Copying files");
  running->Caption()->Font()->SetColor(TColor(0x333333));
  auto* timer = new TTimer(form);
  timer->SetInterval(50);
  timer->SetEnabled(false);  // runs only while the page shows: an idle gallery sleeps
  timer->OnTimer = [running](TObject*) {
    running->SetValue(running->Value() >= running->MaxValue() ? 0 : running->Value() + 2);
  };
  running->OnVisibleChanged = [running, timer](TObject*) {
    timer->SetEnabled(running->Visible());
    if (!running->Visible()) running->SetValue(0);
  };

  Place<TKxSkinLabel>(form, area, 320, 16, 0, 0, "Sliders");
  const int slides[] = {20, 75};
  for (int i = 0; i < 2; ++i) {
    auto* s = Bar(form, area, 320, 44 + i * 30);
    s->TrackButton()->SetNormal("KxSkinSlider_dragBackground");
    s->TrackButton()->SetVisible(true);
    s->SetValue(slides[i]);
  }

  Place<TKxSkinLabel>(form, area, 320, 114, 0, 0, "Hue, saturation, brightness");
  const THLSKindRec kinds[] = {hlsH, hlsS, hlsB};
  const int levels[] = {60, -40, 25};
  for (int i = 0; i < 3; ++i) {
    auto* t = Place<TKxHLSTrackBar>(form, area, 320, 142 + i * 36, 230, 28);
    t->SetKind(kinds[i]);
    t->SetValue(levels[i]);
  }
}

const bool kRegistered = RegisterGalleryPage({"Bars", 25, Build, {}});

}  // namespace
