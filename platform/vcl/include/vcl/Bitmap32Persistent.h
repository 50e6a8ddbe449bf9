// The stored form of a TBitmap32: a persistent object publishing a bitmap's drawing properties and
// its pixels as the binary property Data (Width and Height as 32-bit little-endian integers, then
// Width x Height pixels of 4 bytes B, G, R, A, rows top to bottom). Publish it as a sub-object
// property (for example "Bitmap") to get Bitmap.DrawMode, Bitmap.ResamplerClassName and Bitmap.Data.
#pragma once

#include <functional>
#include <memory>

#include "gfx/Bitmap32.h"
#include "vcl/Classes.h"

struct TEnumInfo;
extern const TEnumInfo TDrawModeInfo;     // dmOpaque, dmBlend, dmCustom, dmTransparent
extern const TEnumInfo TCombineModeInfo;  // cmBlend, cmMerge

class TBitmap32Persistent : public TPersistent {
  KX_CLASS(TBitmap32Persistent)
 public:
  // Works on Target (not owned); without one it owns a bitmap of its own.
  explicit TBitmap32Persistent(TBitmap32* Target = nullptr);
  ~TBitmap32Persistent() override;

  TBitmap32* Bitmap() const { return FTarget; }
  void SetTarget(TBitmap32* Target);  // nullptr returns to the owned bitmap

  TDrawMode DrawMode() const { return FTarget->DrawMode(); }
  void SetDrawMode(TDrawMode v) { FTarget->SetDrawMode(v); }
  TCombineMode CombineMode() const { return FTarget->CombineMode(); }
  void SetCombineMode(TCombineMode v) { FTarget->SetCombineMode(v); }
  int MasterAlpha() const { return FTarget->MasterAlpha(); }
  void SetMasterAlpha(int v) { FTarget->SetMasterAlpha(v); }
  std::int64_t OuterColor() const { return FTarget->OuterColor(); }
  void SetOuterColor(std::int64_t v) { FTarget->SetOuterColor(TColor32(v)); }
  std::string ResamplerClassName() const { return FTarget->ResamplerClassName(); }
  void SetResamplerClassName(const std::string& v) { FTarget->SetResamplerClassName(v); }

  void Assign(TPersistent* Source) override;  // size, pixels and drawing properties
  void DefineProperties(TFiler& Filer) override;

  // Raised after Data was read into the bitmap (the owner may re-cache or repaint).
  std::function<void(TBitmap32Persistent*)> OnDataLoaded;

  // The Data payload on its own. ReadBitmapData checks the header against the stream size with
  // 64-bit arithmetic and leaves Bmp untouched on any error (EReadError).
  static void ReadBitmapData(TStream& Stream, TBitmap32& Bmp);
  static void WriteBitmapData(TStream& Stream, const TBitmap32& Bmp);

 private:
  std::unique_ptr<TBitmap32> FOwned;
  TBitmap32* FTarget;
};
