/*
 * A skinned group of radio or check items laid out in a grid and drawn from a four-frame image
 * strip. Each paint recomputes the item rectangles with KxGroupItemRects and draws every item
 * through DoDrawItem. KxGroupItemFrame picks each item's frame from its checked, hot and pressed
 * state. The mouse handlers hit-test against the rectangles saved by the last paint to set the hot
 * item, the item index and, in checkbox mode, the per-item check flags. ItemsChanged resets that
 * state whenever the list changes.
 */
#include "uKxSkinGroupControls.h"

#include <algorithm>

#include "uKxComm.h"
#include "vcl/TypInfo.h"
#include "win/TextDraw.h"

namespace {
const char* const kCheckStrip = "KxSkinCheckBox";
const char* const kRadioStrip = "KxSkinRadiobtn";
}  // namespace

static const TEnumInfo kGroupControlKindInfo{"TGroupControlKind", {"gckRadio", "gckCheckBox"}};

// Items fill rows left to right, wrapping every Columns items. For example, 5 items, 2 columns,
// width 50, offset (3,3), height 17 and spacing 3 give tops at 3, 3, 23, 23 and 43, with lefts
// alternating between 3 and 53.
std::vector<TRect> KxGroupItemRects(int Count, int Columns, int ColumnWidth, int OffsetX, int OffsetY,
                                    int ItemHeight, int VerticalSpacing, int ControlHeight) {
  std::vector<TRect> rects;
  if (Columns < 1) Columns = 1;
  int x = OffsetX, y = OffsetY;
  for (int i = 0; i < Count; ++i) {
    if (i > 0 && i % Columns == 0) {
      x = OffsetX;
      y += ItemHeight + VerticalSpacing;
    }
    rects.push_back(Rect(x, y, x + ColumnWidth, y + ItemHeight));
    // The rectangle whose top lies past ControlHeight is still pushed before the loop stops. So
    // the result can end with one item that starts below the control, and it can hold fewer
    // rectangles than Count.
    if (ControlHeight < y) break;
    x += ColumnWidth;
  }
  return rects;
}

int KxGroupItemFrame(TGroupControlKind Kind, bool Checked, bool Hot, bool HotItemPressed) {
  // In checkbox mode the frames are 0 for unchecked, 1 for unchecked and hot, 2 for checked, and 3
  // for checked and hot or pressed. In radio mode a checked item uses 2 only when hot and not
  // pressed, otherwise 1. An unchecked item uses 3 when hot, otherwise 0.
  if (Kind == gckCheckBox) return Checked ? ((Hot || HotItemPressed) ? 3 : 2) : (Hot ? 1 : 0);
  return Checked ? ((Hot && !HotItemPressed) ? 2 : 1) : (Hot ? 3 : 0);
}

TClass TKxSkinCustomGroupControls::StaticClass() {
  using T = TKxSkinCustomGroupControls;
  static const TClass c =
      TClassBuilder<T>("TKxSkinCustomGroupControls", TKxSkinCustomPanel::StaticClass())
          .Int("Columns", &T::Columns, &T::SetColumns, 1)
          .Int("ItemIndex", &T::ItemIndex, &T::SetItemIndex, -1)
          .Object("Items", &TStrings::StaticClass, &T::Items)
          .Int("ItemHeight", &T::ItemHeight, &T::SetItemHeight, 17)
          .Enum("Kind", &kGroupControlKindInfo, &T::Kind, &T::SetKind, gckRadio)
          .Object("Offset", &TKxOffset::StaticClass, &T::Offset)
          .Int("VerticalSpacing", &T::VerticalSpacing, &T::SetVerticalSpacing, 3)
          .Str("Pictures", &T::Pictures, &T::SetPictures, "")
          .Enum("BiDiMode", &TBiDiModeInfo, &T::BiDiMode, &T::SetBiDiMode, bdLeftToRight)
          .Build();
  return c;
}

TClass TKxSkinGroupControls::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinGroupControls>("TKxSkinGroupControls",
                                                              TKxSkinCustomGroupControls::StaticClass())
                              .Component()
                              .Build();
  return c;
}

TKxSkinCustomGroupControls::TKxSkinCustomGroupControls(TComponent* AOwner)
    : TKxSkinCustomPanel(AOwner), FItems(new TStringList()), FOffset(new TKxOffset()) {
  // Every change to the string list goes through ItemsChanged, which clears the check flags and
  // the hit rectangles.
  FItems->OnChange = [this](TObject* Sender) { ItemsChanged(Sender); };
  FOffset->SetX(3);
  FOffset->SetY(3);
  FOffset->OnChanged = [this](TObject*) { Invalidate(); };
}

TKxSkinCustomGroupControls::~TKxSkinCustomGroupControls() {
  FItems->OnChange = nullptr;
  delete FItems;
  delete FOffset;
}

void TKxSkinCustomGroupControls::DoChanged() {
  if (OnChanged) OnChanged(this);
}

void TKxSkinCustomGroupControls::SetItemIndex(int Value) {
  if (SetAndInvalidate(FItemIndex, Value)) DoChanged();
}

void TKxSkinCustomGroupControls::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TKxSkinCustomGroupControls::SetColumns(int Value) { SetAndInvalidate(FColumns, Value <= 0 ? 1 : Value); }
void TKxSkinCustomGroupControls::SetKind(TGroupControlKind Value) { SetAndInvalidate(FKind, Value); }
void TKxSkinCustomGroupControls::SetVerticalSpacing(int Value) { SetAndInvalidate(FVerticalSpacing, Value); }
void TKxSkinCustomGroupControls::SetItemHeight(int Value) { SetAndInvalidate(FItemHeight, Value); }
void TKxSkinCustomGroupControls::SetPictures(const TKxResID& Value) { SetAndInvalidate(FPictures, Value); }
void TKxSkinCustomGroupControls::SetBiDiMode(TBiDiMode Value) { SetAndInvalidate(FBiDiMode, Value); }

void TKxSkinCustomGroupControls::SetOffset(TKxOffset* Value) {
  if (!Value) return;
  FOffset->SetX(Value->X());
  FOffset->SetY(Value->Y());
}

bool TKxSkinCustomGroupControls::ItemChecked(int Index) const {
  return Index >= 0 && Index < int(FChecks.size()) && FChecks[std::size_t(Index)];
}

void TKxSkinCustomGroupControls::SetItemChecked(int Index, bool Value) {
  if (Index >= 0 && Index < int(FChecks.size())) FChecks[std::size_t(Index)] = Value;
}

int TKxSkinCustomGroupControls::PtInItem(TPoint P) const {
  for (std::size_t i = 0; i < FItemsRect.size(); ++i)
    if (FItemsRect[i].Contains(P)) return int(i);
  return -1;
}

void TKxSkinCustomGroupControls::ItemsChanged(TObject*) {
  const int count = FItems->Count();
  // The selection is pulled back inside the new list, so an empty list gives -1. For example, an
  // index of 4 with 3 items becomes 2.
  if (FItemIndex >= count) FItemIndex = count - 1;
  // All check flags are cleared on any list change. Their count follows the items, which is what
  // the bounds checks in ItemChecked and SetItemChecked rely on.
  FChecks.assign(std::size_t(count), false);
  // The rectangles of the last paint belong to the old list: a press before the next paint must
  // not find an item that no longer exists.
  FItemsRect.clear();
  FHotItemIndex = -1;
  FPressed = false;
  Invalidate();
}

void TKxSkinCustomGroupControls::DrawBody(TBitmap32* Buffer) {
  TKxSkinCustomPanel::DrawBody(Buffer);
  if (!Buffer || Buffer->Empty()) return;
  Buffer->BeginUpdate();
  if (FKind == gckRadio) {
    // Only an empty name or the other kind's default strip is swapped, so switching Kind switches
    // the default picture. A custom strip name is kept whichever kind is set.
    if (FPictures.empty() || FPictures == kCheckStrip) FPictures = kRadioStrip;
  } else {
    if (FPictures.empty() || FPictures == kRadioStrip) FPictures = kCheckStrip;
  }
  TDynKxSkinImage frames;
  // If the strip is not found, frames stays empty. DoDrawItem then draws no glyph or caption but
  // still raises OnDrawItem.
  if (TKxSkinImage* strip = KxLookupImage(FPictures, true)) SpliteImg(strip, 4, frames);
  const int columns = std::max(FColumns, 1);
  // The width left after the X offset on both sides is shared equally by the columns. For example,
  // width 200, offset 3 and 2 columns give 97 each.
  const int cw = (Width() - 2 * FOffset->X()) / columns;
  FItemsRect = KxGroupItemRects(FItems->Count(), columns, cw, GetDPIScaledPixels(this, FOffset->X()), GetDPIScaledPixels(this, FOffset->Y()),
                                GetDPIScaledPixels(this, FItemHeight), GetDPIScaledPixels(this, FVerticalSpacing), Height());
  for (std::size_t i = 0; i < FItemsRect.size(); ++i) DoDrawItem(Buffer, int(i), FItemsRect[i], frames);
  // Items past the layout have no rectangle and cannot be hit.
  FItemsRect.resize(std::size_t(FItems->Count()));
  Buffer->EndUpdate();
}

void TKxSkinCustomGroupControls::DoDrawItem(TBitmap32* Buffer, int Index, const TRect& R,
                                            const TDynKxSkinImage& Frames) {
  if (Index >= 0 && Index < FItems->Count() && Frames.size() >= 4 && R.Width() > 0 && R.Height() > 0) {
    TBitmap32 item(R.Width(), R.Height());
    // The item bitmap starts as a copy of the pixels already under the item. It is then pasted
    // back opaquely over that same spot.
    item.Draw(0, 0, R, *Buffer);  // Buffer is opaque here: a copy of its pixels
    const bool hot = Index == FHotItemIndex && FMouseInControl;
    const bool checked = FKind == gckCheckBox ? ItemChecked(Index) : Index == FItemIndex;
    const bool hotPressed = Index == FHotItemIndex && FPressed;
    // For check items only a press on this hot item counts. For radio items any press in progress
    // is passed, which moves a checked hot item from frame 2 to frame 1.
    const int frame = KxGroupItemFrame(FKind, checked, hot, FKind == gckCheckBox ? hotPressed : FPressed);
    if (const TKxSkinImage* f = Frames[std::size_t(frame)].get()) {
      const int gap = FKind == gckCheckBox ? GetDPIScaledPixels(this, 3) : 3;
      KxDrawGlyphAndCaption(item, Rect(0, 0, R.Width(), R.Height()), *f, gap, KxIsRightToLeft(FBiDiMode),
                            FItems->Get(Index), Font(), Enabled(), TKxGlow{});
    }
    item.SetDrawMode(dmOpaque);
    Buffer->Draw(R.Left, R.Top, item);
  }
  if (OnDrawItem) OnDrawItem(this, Buffer, Index, R);
}

void TKxSkinCustomGroupControls::MouseMove(TShiftState Shift, int X, int Y) {
  TKxSkinCustomPanel::MouseMove(Shift, X, Y);
  // The hot item comes from the rectangles saved by the last paint, so a repaint happens only when
  // the item under the mouse changes.
  const int hot = PtInItem(Point(X, Y));
  if (hot != FHotItemIndex) {
    FHotItemIndex = hot;
    Invalidate();
  }
}

void TKxSkinCustomGroupControls::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (CanFocus()) SetFocus();
  // The hot item comes from the last paint's rectangles; it must still name an item.
  if (FHotItemIndex < 0 || FHotItemIndex >= FItems->Count()) return;
  // The index and check flag are set directly rather than through SetItemIndex. That is why
  // Invalidate and DoChanged follow explicitly, and why a click on the selected radio item still
  // raises OnChanged.
  FItemIndex = FHotItemIndex;
  FPressed = true;
  if (FKind == gckCheckBox) FChecks[std::size_t(FHotItemIndex)] = !FChecks[std::size_t(FHotItemIndex)];
  Invalidate();
  DoChanged();
}

void TKxSkinCustomGroupControls::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TKxSkinCustomPanel::MouseUp(Button, Shift, X, Y);
  // Releasing the button clears the pressed flag without repainting. The pressed frame stays until
  // the next repaint.
  if (Button == mbLeft) FPressed = false;
}

void TKxSkinCustomGroupControls::MouseEnter() {
  // The enter and leave events of the platform are not raised by the group control.
  FMouseInControl = true;
  Invalidate();
}

void TKxSkinCustomGroupControls::MouseLeave() {
  FMouseInControl = false;
  Invalidate();
}
