// The skinned form's side of the drop shadow: deciding on each move, size, show and state change
// whether the shadow is rebuilt, stretched, moved or hidden.
#include <string>

#include "uKxSkinForm.h"
#include "uKxSkinFormShadow.h"

namespace {

// Programmatic size changes closer together than this rebuild the shadow only once; the timer
// builds the last size afterwards.
constexpr std::uint32_t kShadowThrottleMs = 50;
constexpr UINT kShadowTimerMs = 60;

std::string Num(long long v) { return std::to_string(v); }

}  // namespace

void TKxSkinForm::UpdateFormShadow(bool Final) {
  TForm* f = DestForm();
  if (!FActive || !f) return;
  if (KxShadowLogging())
    KxShadowLog("UFS final=" + Num(Final) + " en=" + Num(FShadowEnabled) + " ab=" + Num(f->AlphaBlend()) +
                " av=" + Num(f->AlphaBlendValue()) + " zoom=" + Num(IsMaximized()) + " icon=" + Num(IsMinimized()));
  if (!FShadowEnabled) {
    if (FShadow) FShadow->Hide();
    return;
  }
  HWND h = FormHandle();
  if (!h || !IsWindowVisible(h) || IsMinimized() || IsMaximized()) {
    if (FShadow) FShadow->Hide();
    return;
  }
  RECT r{};
  GetWindowRect(h, &r);
  const int L = r.Left, T = r.Top, w = r.Width(), hgt = r.Height();
  if (w <= 0 || hgt <= 0) return;
  if (BorderExists()) BorderHide();
  if (!FShadow) FShadow = new TKxFormShadow();

  if (FInSizeMove && (w != FShadowLastW || hgt != FShadowLastH)) {
    FShadow->StretchTo(L, T, w, hgt);
    return;
  }

  const bool transparent = f->AlphaBlend() && f->AlphaBlendValue() == 0;
  auto fullBuild = [&](bool show) {
    KillTimer(h, KX_TIMER_SHADOW);
    FShadowLastW = w;
    FShadowLastH = hgt;
    FShadowLastBuild = GetTickCount();
    FShadowBuilt = true;
    FShadow->SetColor(Color32(FShadowColor));
    FShadow->SetSize(FShadowSize);
    FShadow->SetAlpha(FShadowAlpha);
    TBitmap32 mask;
    if (FRoundWindow) {
      BuildRoundRectMask(&mask, w, hgt, 4);
    } else {
      mask.SetSize(w, hgt);
      mask.Clear(0xFF000000u);
    }
    if (show) {
      FShadow->Update(h, L, T, w, hgt, &mask);
      if (KxShadowLogging()) KxShadowLog("UFS rebuilt " + Num(w) + "x" + Num(hgt));
    } else {
      FShadow->Prebuild(h, w, hgt, &mask);
      if (KxShadowLogging()) KxShadowLog("UFS prebuilt " + Num(w) + "x" + Num(hgt));
    }
  };

  if (transparent) {
    // Shown or restored behind a transparent mask: get the image ready, show nothing yet.
    if (w != FShadowLastW || hgt != FShadowLastH) fullBuild(false);
    return;
  }
  if (KxShadowLogging())
    KxShadowLog("UFS decide w=" + Num(w) + " h=" + Num(hgt) + " lw=" + Num(FShadowLastW) + " lh=" +
                Num(FShadowLastH) + " fin=" + Num(Final));
  if (w == FShadowLastW && hgt == FShadowLastH) {
    if (FShadow->Handle() && IsWindowVisible(FShadow->Handle())) FShadow->Reposition(L, T);
    else FShadow->ShowAt(L, T);
    return;
  }
  // Unsigned difference: right across the 32-bit tick count's wrap.
  if (!Final && FShadowBuilt && std::uint32_t(GetTickCount() - FShadowLastBuild) < kShadowThrottleMs) {
    if (KxShadowLogging()) KxShadowLog("UFS throttle-coalesce");
    KillTimer(h, KX_TIMER_SHADOW);
    SetTimer(h, KX_TIMER_SHADOW, kShadowTimerMs, nullptr);
    return;
  }
  fullBuild(true);
}

void TKxSkinForm::SetShadowEnabled(bool Value) {
  if (Value == FShadowEnabled) return;
  FShadowEnabled = Value;
  UpdateFormShadow(true);
}
