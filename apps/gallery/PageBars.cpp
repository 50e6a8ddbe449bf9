// The "Bars" page: progress bars (plain, with a glowing caption, as sliders with a thumb) and the
// colour track bars over hue, saturation and brightness. One progress bar runs while the page
// shows.
#include <string>

#include "Gallery.h"
#include "GalleryStates.h"
#include "uKxHLSTrackBar.h"
#include "uKxSkinLabel.h"
#include "uKxSkinProgressBar.h"
#include "vcl/ExtCtrls.h"

namespace {

// The progress bar's Caption is its own caption object, so it is placed without one.
TKxSkinProgressBar* Bar(TWinControl* form, const TRect& area, int x, int y) {
  auto* b = new TKxSkinProgressBar(form);
  b->SetParent(form);
  b->SetBounds(area.Left + x, area.Top + y, 260, 17);
  return b;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  (void)g;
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
