// Skin image lists: components holding a collection of named 32-bit skin images.
//
// To keep memory low a list can hold its images as raw pixel blocks and create the bitmap objects
// only when an image is asked for (cache mode). At run time a list with AutoCacheMode caches every
// image it is given, the ones read from its stored form included; in design mode nothing is cached.
//
// Stored form (the form-file text notation):
//
//   object KxSkinImageListMain: TKxSkinImageList
//     Bitmaps = <
//       item
//         ResID = 'KxSkinCheckBox'
//         Bitmap.DrawMode = dmBlend
//         Bitmap.ResamplerClassName = 'TNearestResampler'
//         Bitmap.Data = {
//           44000000110000...}
//       end>
//   end
//
// Bitmap.Data holds Width and Height (signed 32-bit little-endian), then Width x Height pixels of
// 4 bytes B, G, R, A, rows top to bottom. Reading checks it strictly (see TKxSkinBitmapItem).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uKxSkinIntf.h"
#include "vcl/Classes.h"

class TKxSkinImageList;
class TKxSkinBitmapItem;

// The raw form of one cached image.
struct TBitmapCache {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t DataSize = 0;       // Width * Height * 4
  std::vector<std::uint8_t> Data;  // the pixels, rows top to bottom (one allocation)
  bool HasAlpha = false;           // always true once cached
  TDrawMode DrawMode = dmOpaque;
  TCombineMode CombineMode = cmBlend;
  std::uint8_t MasterAlpha = 255;
  TColor32 OuterColor = 0;
  std::string ResamplerClassName;  // kept so that a restored image samples as before
};

// The stored view of an item's bitmap: the published sub-properties Bitmap.DrawMode,
// Bitmap.CombineMode, Bitmap.MasterAlpha, Bitmap.OuterColor, Bitmap.ResamplerClassName and the
// binary Bitmap.Data. Every access goes through the item, so a cached image is restored first.
class TKxSkinBitmapData : public TPersistent {
  KX_CLASS(TKxSkinBitmapData)
 public:
  explicit TKxSkinBitmapData(TKxSkinBitmapItem* Item) : FItem(Item) {}

  TDrawMode DrawMode() const;
  void SetDrawMode(TDrawMode Value);
  TCombineMode CombineMode() const;
  void SetCombineMode(TCombineMode Value);
  int MasterAlpha() const;
  void SetMasterAlpha(int Value);
  std::int64_t OuterColor() const;
  void SetOuterColor(std::int64_t Value);
  std::string ResamplerClassName() const;
  // Only the resampler classes the graphics layer provides; EPropertyError for any other name.
  void SetResamplerClassName(const std::string& Value);

  void DefineProperties(TFiler& Filer) override;
  TPersistent* GetOwner() const override;

 private:
  TKxSkinBitmapItem* FItem;
};

// The resampler class names an image may name.
bool IsKnownResamplerClassName(const std::string& Name);
// Largest width or height of an image in a stored list.
constexpr int KxMaxStoredImageSide = 16384;

// Decodes a Bitmap.Data payload into Bmp. The payload must be exactly 8 + W * H * 4 bytes with
// 0 <= W, H <= KxMaxStoredImageSide and either both sides zero or both positive (64-bit
// arithmetic); anything else raises EReadError with Bmp left untouched.
void KxReadBitmapData(TStream& Stream, TBitmap32& Bmp);

class TKxSkinBitmapItem : public TCollectionItem {
  KX_CLASS(TKxSkinBitmapItem)
 public:
  explicit TKxSkinBitmapItem(TCollection* Collection);
  ~TKxSkinBitmapItem() override;

  const std::string& ResID() const { return FResID; }
  // Stores the name and moves the list's ChangeStamp, so name indexes kept elsewhere see renames.
  void SetResID(const std::string& Value);
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& Value) { FDescription = Value; }
  bool CacheMode() const { return FCacheMode; }

  // The image; a cached image is recreated from its block on first request and kept from then on
  // (later calls return the same object). Never nil.
  TKxSkinImage* GetBitmap();
  // Copies Value (size, pixels, drawing properties) into the image, leaving cache mode first and
  // entering it again afterwards when the list caches automatically (which frees the image object
  // handed out before), then reports the change to the list. nullptr empties the image.
  void SetBitmap(const TBitmap32* Value);

  // Enter cache mode: does nothing when already cached, when the list is being designed or when
  // the image is empty.
  void EnableCacheMode();
  // Leave cache mode: the image is restored; the block is kept until the item is destroyed.
  void DisableCacheMode();
  const TBitmapCache& BitmapCache() const { return FBitmapCache; }
  // True when the bitmap object exists (false while the image sits only in the cache).
  bool HasBitmapObject() const { return bool(FBitmap); }

  TKxSkinBitmapData* BitmapData() const { return FBitmapData.get(); }
  TKxSkinImageList* ImageList() const;

  void Assign(TPersistent* Source) override;
  void AssignTo(TPersistent* Dest) override;
  std::string GetDisplayName() const override;

  // Called by the stored form after Bitmap.Data was read into the image.
  void BitmapDataLoaded();

 private:
  bool IsDesigning() const;
  bool AutoCaches() const;
  void CacheBitmapData();
  void RestoreBitmapFromCache();

  std::unique_ptr<TKxSkinImage> FBitmap;
  TBitmapCache FBitmapCache;
  std::string FResID;
  std::string FDescription;
  bool FCacheMode = false;
  std::unique_ptr<TKxSkinBitmapData> FBitmapData;
};

class TKxSkinBitmapCollection : public TCollection {
  KX_CLASS(TKxSkinBitmapCollection)
 public:
  explicit TKxSkinBitmapCollection(TPersistent* AOwner);

  TKxSkinBitmapItem* Add();
  TKxSkinBitmapItem* Items(int Index) const;
  void SetItems(int Index, TKxSkinBitmapItem* Value);
  void EnableAllCacheMode();
  void DisableAllCacheMode();
  TPersistent* GetOwner() const override { return FOwner; }

  // Every added, removed or moved item moves the owning list's ChangeStamp; a change reported
  // outside an update raises the list's OnChange.
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  TPersistent* FOwner;
};

class TKxSkinImageList : public TComponent {
  KX_CLASS(TKxSkinImageList)
 public:
  explicit TKxSkinImageList(TComponent* AOwner);
  ~TKxSkinImageList() override;

  TKxSkinBitmapCollection* Bitmaps() const { return FBitmap32Collection; }
  bool AutoCacheMode() const { return FAutoCacheMode; }
  // Stores the value; outside design mode every item enters or leaves cache mode accordingly.
  void SetAutoCacheMode(bool Value);

  void EnableCacheMode();
  void DisableCacheMode();
  void EnableItemCacheMode(int Index);
  void DisableItemCacheMode(int Index);
  TKxSkinImage* Bitmap(int Index) const;
  void SetBitmap(int Index, const TBitmap32* Value);

  // Lookups by name, comparing whole names without regard to case and surrounding blanks (a
  // linear scan; the resource manager keeps sorted indexes of its own). -1 / nil when absent.
  int IndexOfResID(const TKxResID& ResID) const;
  TKxSkinImage* GetImageByResID(const TKxResID& ResID) const;

  // Moves whenever an item is added, removed or moved or an item's ResID is set (also inside
  // BeginUpdate/EndUpdate of the collection). Name indexes compare it to know they are stale.
  std::uint64_t ChangeStamp() const { return FChangeStamp; }
  void MarkChanged();

  // Raised when the collection reports a change (not while it is being updated; the closing
  // EndUpdate reports once).
  TNotifyEvent OnChange;

 private:
  TKxSkinBitmapCollection* FBitmap32Collection;
  bool FAutoCacheMode = true;
  std::uint64_t FChangeStamp = 0;
};

// The key under which lists and indexes compare resource names: trimmed of blanks, upper case.
std::string KxResNameKey(const std::string& ResID);

// Normalises a bitmap loaded from outside: pixels with alpha 0 become transparent black; in a
// blend-mode bitmap a partly transparent pixel whose alpha is below one of its colour channels
// (premultiplication gone wrong) is un-premultiplied: channel := min(255, channel * 255 div alpha).
// Signals a change afterwards. Empty bitmaps are left alone.
void FixPixelFormat(TBitmap32* Bmp);

// Registers the image-list classes with the streaming system (idempotent).
void RegisterKxSkinImageListClasses();
