/*
 * Wraps a TBitmap32 for component streaming: the bitmap's drawing settings are published as
 * properties and its pixels are stored as a binary "Data" property. The wrapper either points at
 * an external bitmap or owns one it made itself, and every read, write and Assign goes through
 * FTarget. The data format is two 32-bit ints (width, height) followed by width×height 4-byte
 * pixels. Reading checks the sizes and loads into a temporary first, so a bad stream throws before
 * the target changes.
 */
#include "vcl/Bitmap32Persistent.h"

#include <cstring>
#include <limits>

#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

const TEnumInfo TDrawModeInfo{"TDrawMode", {"dmOpaque", "dmBlend", "dmCustom", "dmTransparent"}};
const TEnumInfo TCombineModeInfo{"TCombineMode", {"cmBlend", "cmMerge"}};

TClass TBitmap32Persistent::StaticClass() {
  using T = TBitmap32Persistent;
  // This is registered under the name "TBitmap32", not the wrapper's own name. OuterColor's range
  // covers every 32-bit ARGB value, and MasterAlpha defaults to opaque 255.
  static const TClass c = TClassBuilder<T>("TBitmap32", TPersistent::StaticClass())
                              .Persistent()
                              .Enum("DrawMode", &TDrawModeInfo, &T::DrawMode, &T::SetDrawMode, dmOpaque)
                              .Enum("CombineMode", &TCombineModeInfo, &T::CombineMode, &T::SetCombineMode, cmBlend)
                              .Int("MasterAlpha", &T::MasterAlpha, &T::SetMasterAlpha, 255, 0, 255)
                              .Int("OuterColor", &T::OuterColor, &T::SetOuterColor, 0, 0, 0xFFFFFFFFll)
                              .Str("ResamplerClassName", &T::ResamplerClassName, &T::SetResamplerClassName, "")
                              .Build();
  return c;
}

// With a null Target the wrapper owns a fresh bitmap, so FTarget is never null.
TBitmap32Persistent::TBitmap32Persistent(TBitmap32* Target) : FTarget(Target) {
  if (!FTarget) {
    FOwned = std::make_unique<TBitmap32>();
    FTarget = FOwned.get();
  }
}

TBitmap32Persistent::~TBitmap32Persistent() = default;

// Pointing at an external bitmap keeps any owned one alive. Passing null later returns to it
// rather than making another.
void TBitmap32Persistent::SetTarget(TBitmap32* Target) {
  if (Target) {
    FTarget = Target;
    return;
  }
  if (!FOwned) FOwned = std::make_unique<TBitmap32>();
  FTarget = FOwned.get();
}

void TBitmap32Persistent::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TBitmap32Persistent*>(Source)) {
    // Assigning to itself is skipped. Any other source copies into this wrapper's current target.
    if (b != this) FTarget->Assign(*b->FTarget);
    return;
  }
  TPersistent::Assign(Source);
}

void TBitmap32Persistent::ReadBitmapData(TStream& Stream, TBitmap32& Bmp) {
  std::int64_t avail = Stream.Size() - Stream.Position();
  std::int32_t wh[2] = {0, 0};
  // As a worked example, a 3×2 bitmap must leave exactly 8 + 3·2·4 = 32 bytes available. The
  // 2^28-pixel cap limits the data to 1 GiB.
  if (avail < 8) throw EReadError("Bitmap data too short");
  Stream.ReadBuffer(wh, 8);
  std::int64_t w = wh[0], h = wh[1];
  if (w < 0 || h < 0) throw EReadError("Invalid bitmap size in bitmap data");
  std::int64_t pixels = w * h;  // at most 2^62: no overflow in 64 bits
  if (pixels > (std::int64_t(1) << 28)) throw EReadError("Bitmap in bitmap data too large");
  if (pixels * 4 != avail - 8) throw EReadError("Bitmap data size does not match its width and height");
  TBitmap32 tmp;
  if (pixels > 0) {
    tmp.SetSize(int(w), int(h));
    Stream.ReadBuffer(tmp.Bits(), pixels * 4);
  }
  // Pixels are stored as B, G, R, A bytes, which is the in-memory layout of TColor32 here.
  static_assert(sizeof(TColor32) == 4);
  // The size change and the pixel copy are grouped into one update. Zero width or height empties
  // the target.
  Bmp.BeginUpdate();
  if (pixels > 0) {
    Bmp.SetSize(int(w), int(h));
    std::memcpy(Bmp.Bits(), tmp.Bits(), std::size_t(pixels) * 4);
  } else {
    Bmp.SetSize(0, 0);
  }
  Bmp.Changed();
  Bmp.EndUpdate();
}

void TBitmap32Persistent::WriteBitmapData(TStream& Stream, const TBitmap32& Bmp) {
  // An empty bitmap writes only a 0×0 header, which ReadBitmapData accepts as an empty bitmap.
  std::int32_t wh[2] = {Bmp.Empty() ? 0 : Bmp.Width(), Bmp.Empty() ? 0 : Bmp.Height()};
  Stream.WriteBuffer(wh, 8);
  if (!Bmp.Empty()) Stream.WriteBuffer(Bmp.Bits(), std::int64_t(Bmp.Width()) * Bmp.Height() * 4);
}

void TBitmap32Persistent::DefineProperties(TFiler& Filer) {
  Filer.DefineBinaryProperty(
      "Data",
      [this](TStream& s) {
        // OnDataLoaded fires only after the pixels have fully replaced the target's contents.
        ReadBitmapData(s, *FTarget);
        if (OnDataLoaded) OnDataLoaded(this);
      },
      [this](TStream& s) { WriteBitmapData(s, *FTarget); }, true);
}
