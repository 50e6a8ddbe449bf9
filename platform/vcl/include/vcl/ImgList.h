// Image lists: equally sized images kept as 32-bit pixels, drawn enabled or greyed onto a canvas;
// change links tell users (menus, toolbars) when the list changes.
#pragma once

#include <vector>

#include "gfx/Bitmap32.h"
#include "vcl/Canvas.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

class TCustomImageList;

class TChangeLink : public TObject {
 public:
  TChangeLink() = default;
  ~TChangeLink() override;
  TCustomImageList* Sender() const { return FSender; }
  virtual void Change();
  TNotifyEvent OnChange;

 private:
  friend class TCustomImageList;
  TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
  KX_CLASS(TCustomImageList)
 public:
  explicit TCustomImageList(TComponent* AOwner);
  TCustomImageList(TComponent* AOwner, int AWidth, int AHeight);
  ~TCustomImageList() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int Value);   // clears the list
  void SetHeight(int Value);  // clears the list
  int Count() const { return int(FImages.size()); }

  // Adds the images of Image (one per Width columns); Mask marks transparent pixels white. Returns
  // the index of the first image added, -1 when nothing was added.
  int Add(TBitmap* Image, TBitmap* Mask);
  // Pixels of MaskColor become transparent (clDefault: the bottom-left pixel's colour).
  int AddMasked(TBitmap* Image, TColor MaskColor);
  int AddBitmap32(const TBitmap32& Image);  // straight alpha kept
  void Replace(int Index, TBitmap* Image, TBitmap* Mask);
  void Delete(int Index);
  void Clear();
  void Move(int CurIndex, int NewIndex);
  bool GetBitmap(int Index, TBitmap* Image) const;
  const TBitmap32* Image(int Index) const;
  // Draws image Index at (X, Y); disabled images are drawn greyed and faded.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  TNotifyEvent OnChange;

 protected:
  virtual void Change();

 private:
  int AddImages(const TBitmap32& Src);
  int FWidth = 16;
  int FHeight = 16;
  std::vector<TBitmap32> FImages;
  std::vector<TChangeLink*> FLinks;
  int FUpdateCount = 0;
  bool FChanged = false;
};

class TImageList : public TCustomImageList {
  KX_CLASS(TImageList)
 public:
  explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
  TImageList(TComponent* AOwner, int AWidth, int AHeight) : TCustomImageList(AOwner, AWidth, AHeight) {}
};
