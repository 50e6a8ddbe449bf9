// Skinned virtual trees: bar linking, mirroring of the tree's scroll state into the bars and the
// tree following a bar.
#include "uKxSkinVirtualTree.h"

#include <cstdint>

#include "vcl/TypInfo.h"

// Shared setter of both bar fields: the old bar is unlinked before the new one is stored, and
// FreeNotification makes the tree hear of the bar's destruction. At run time the bar is reset to
// an empty range (0..0, position 0), auto-hides, steps 20 per small change and sends its changes
// to ScrollBarChange. The final UpdateSkinScrollBars copies the tree's current scroll state into
// it at once.
template <class Base>
void TKxSkinVirtualTreeT<Base>::SetBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Value) {
  // Assigning the same bar again is a no-op, so it is neither unlinked nor re-initialised.
  if (Field == Value) return;
  UnlinkBar(Field);
  Field = Value;
  if (Value) {
    Value->FreeNotification(this);
    // While designing, the bar keeps its own settings and gets no change handler.
    if (!this->ComponentState().Contains(csDesigning)) {
      Value->SetMin(0);
      Value->SetMax(0);
      Value->SetPosition(0);
      Value->SetAutoHide(true);
      Value->SetSmallChange(20);
      Value->SetBindingWinControl(this);
      Value->OnChange = [this](TObject* Sender) { ScrollBarChange(Sender); };
    }
  }
  UpdateSkinScrollBars();
}

// Copies the window's native scroll range, page and position into each linked bar; does nothing
// while designing or with no bar linked.
template <class Base>
void TKxSkinVirtualTreeT<Base>::UpdateSkinScrollBars() {
  if (this->ComponentState().Contains(csDesigning)) return;
  if (!FVScrollBar && !FHScrollBar) return;
  auto mirror = [this](TKxSkinScrollBar* Bar, int Which) {
    if (!Bar) return;
    // An aligned bar that appears or goes makes its parent re-arrange (the tree among them).
    struct TRealign {
      // Its destructor runs on every exit of the lambda, the disabled-tree return included. It
      // realigns the parent only when the bar's visibility changed, the bar is aligned and has a
      // parent, and FInRealign (shared by both bars) shows no realign already running.
      TKxSkinScrollBar* Bar;
      bool WasVisible;
      bool& Guard;
      ~TRealign() {
        if (Bar->Visible() == WasVisible || Bar->Align() == alNone || !Bar->Parent() || Guard) return;
        Guard = true;
        Bar->Parent()->Realign();
        Guard = false;
      }
    } realign{Bar, Bar->Visible(), FInRealign};
    // A disabled tree only disables the bar; its range stays as it was.
    if (!this->Enabled()) {
      Bar->SetEnabled(false);
      return;
    }
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Without a window handle, or when GetScrollInfo fails, si is not read and the bar is emptied
    // below.
    bool read = this->HandleAllocated() && GetScrollInfo(this->Handle(), Which, &si);
    // Vertical: scrollable while the page is below max + 1; horizontal: while it is below max.
    std::int64_t limit = Which == SB_VERT ? std::int64_t(si.nMax) + 1 : std::int64_t(si.nMax);
    // Example: vertical nMax 499 gives limit 500. A page of 100 sets range 0..499, page 100; a
    // page of 500 is not below 500, so the bar is emptied and disabled. The 64-bit sum keeps nMax
    // + 1 from overflowing.
    if (read && std::int64_t(si.nPage) < limit) {
      Bar->SetRange(0, si.nMax, int(si.nPage), si.nPos);
      Bar->SetEnabled(true);
    } else {
      Bar->SetRange(0, 0, 0, 0);
      Bar->SetEnabled(false);
    }
  };
  mirror(FVScrollBar, SB_VERT);
  mirror(FHScrollBar, SB_HORZ);
}

// Position 120 becomes offset -120. FLockUpdate is true only while the offset is set inside
// BeginUpdate/EndUpdate; the user event fires after EndUpdate.
template <class Base>
void TKxSkinVirtualTreeT<Base>::ScrollBarChange(TObject* Sender) {
  auto* bar = static_cast<TKxSkinScrollBar*>(Sender);
  this->BeginUpdate();
  FLockUpdate = true;
  if (bar == FHScrollBar) this->SetOffsetX(-bar->Position());
  else if (bar == FVScrollBar) this->SetOffsetY(-bar->Position());
  FLockUpdate = false;
  this->EndUpdate();
  if (OnScrollBarChange) OnScrollBarChange(bar);
}

// The template bodies live in this file, so both tree bases are instantiated here.
template class TKxSkinVirtualTreeT<TVirtualStringTree>;
template class TKxSkinVirtualTreeT<TVirtualDrawTree>;

// Built once on first call: About is never stored, and the panel and both bars are references
// written through their setters.
TClass TKxSkinVirtualStringTree::StaticClass() {
  using T = TKxSkinVirtualStringTree;
  static const TClass c =
      TClassBuilder<T>("TKxSkinVirtualStringTree", TVirtualStringTree::StaticClass())
          .Component()
          .Enum("About", &TKxAboutInfoInfo, &T::About, &T::SetAbout)
          .NeverStored()
          .Reference("KxSkinBorderPanel", &TKxSkinBorderPanel::StaticClass, &T::KxSkinBorderPanel,
                     &T::SetKxSkinBorderPanel)
          .Reference("VScrollBar", &TKxSkinScrollBar::StaticClass, &T::VScrollBar, &T::SetVScrollBar)
          .Reference("HScrollBar", &TKxSkinScrollBar::StaticClass, &T::HScrollBar, &T::SetHScrollBar)
          .Build();
  return c;
}

TClass TKxSkinVirtualDrawTree::StaticClass() {
  using T = TKxSkinVirtualDrawTree;
  static const TClass c =
      TClassBuilder<T>("TKxSkinVirtualDrawTree", TVirtualDrawTree::StaticClass())
          .Component()
          .Enum("About", &TKxAboutInfoInfo, &T::About, &T::SetAbout)
          .NeverStored()
          .Reference("KxSkinBorderPanel", &TKxSkinBorderPanel::StaticClass, &T::KxSkinBorderPanel,
                     &T::SetKxSkinBorderPanel)
          .Reference("VScrollBar", &TKxSkinScrollBar::StaticClass, &T::VScrollBar, &T::SetVScrollBar)
          .Reference("HScrollBar", &TKxSkinScrollBar::StaticClass, &T::HScrollBar, &T::SetHScrollBar)
          .Build();
  return c;
}
