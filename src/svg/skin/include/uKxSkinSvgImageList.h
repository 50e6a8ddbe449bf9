// uKxSkinSvgImageList: an image list whose items are SVG sources addressed by resource ID. It
// renders from the sources on every draw (recoloured and greyed on request) and keeps native
// 32-bit images for consumers that draw through the image-list interface (RefreshImages).
//
// Stored form:
//
//   object KxSkinImageListSvg: TKxSkinSvgImageList
//     Images = <
//       item
//         ResID = 'KxSvg_home'
//         SVGData.Source = '<svg ...>...</svg>'
//         SVGData.OverrideColor = 4278190335
//         Description = 'Home'
//       end>
//   end
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "uKxSkinSvgLib.h"
#include "vcl/ImgList.h"

class TKxSkinSvgImageList;

class TKxSkinSvgImageItem : public TCollectionItem {
  KX_CLASS(TKxSkinSvgImageItem)
 public:
  explicit TKxSkinSvgImageItem(TCollection* Collection);
  ~TKxSkinSvgImageItem() override;

  const std::string& ResID() const { return FResID; }
  void SetResID(const std::string& Value);
  // Owned; changes made inside it are not reported to the collection (they move Stamp only).
  TKxSvgBrush* SVGData() const { return FSVGData; }
  void SetSVGData(TKxSvgBrush* Value);  // assigns
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& Value);

  // Moves whenever what the item renders may have changed; unique across all items.
  std::uint64_t Stamp() const { return FStamp; }

  void Assign(TPersistent* Source) override;
  std::string GetDisplayName() const override;

 private:
  void Touch();
  std::string FResID;
  TKxSvgBrush* FSVGData;
  std::string FDescription;
  std::uint64_t FStamp;
};

class TKxSkinSvgImageCollection : public TCollection {
  KX_CLASS(TKxSkinSvgImageCollection)
 public:
  explicit TKxSkinSvgImageCollection(TKxSkinSvgImageList* AOwner);
  TKxSkinSvgImageItem* Add();
  TKxSkinSvgImageItem* Items(int Index) const;
  TPersistent* GetOwner() const override;
  // Marks the list as needing a refresh and calls its Change.
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  TKxSkinSvgImageList* FOwner;
};

class TKxSkinSvgImageList : public TCustomImageList {
  KX_CLASS(TKxSkinSvgImageList)
 public:
  explicit TKxSkinSvgImageList(TComponent* AOwner);
  ~TKxSkinSvgImageList() override;

  TKxSkinSvgImageCollection* Images() const { return FImages; }
  void SetImages(TKxSkinSvgImageCollection* Value);  // copies the items
  bool AutoRefresh() const { return FAutoRefresh; }
  // Switching it on refreshes at once when a refresh is pending.
  void SetAutoRefresh(bool Value);
  bool NeedsRefresh() const { return FNeedsRefresh; }
  void MarkRefresh() { FNeedsRefresh = true; }

  // Appends an item (the brush assigned when given); returns its index.
  int AddSvg(const std::string& AResID, const TKxSvgBrush* ASvgData = nullptr, const std::string& ADescription = "");
  // The first item whose ResID equals AResID without regard to case, or -1.
  int FindByResID(const std::string& AResID) const;
  // The first item whose ResID, trimmed and upper-cased, equals AResID's (the resource manager's
  // rule), or -1: a hashed index, rebuilt after items were added, removed or renamed and
  // checked on every hit.
  int IndexOfResName(const std::string& AResID) const;
  void NamesChanged() { FNameIndexValid = false; }

  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  void DoDraw(int Index, TCanvas* Canvas, int X, int Y, unsigned Style, bool Enabled = true);
  // Renders item Index at (X, Y), NewWidth x NewHeight when both are > 0 (else Width x Height),
  // greyed when not Enabled (the item's own GrayScale is not used) and in AColor unless it is
  // clNone or clDefault. The canvas's pixels show through the icon's transparent parts.
  void DoDrawWithColor(int Index, TCanvas* Canvas, int X, int Y, unsigned Style, TColor AColor, bool Enabled,
                       int NewWidth, int NewHeight);

  // Rebuilds the native images: one per item with a source, at Width x Height, in item order
  // (items with a blank source are skipped). Does nothing while already running.
  void RefreshImages();
  bool Refreshing() const { return FRefreshing; }

  void Loaded() override;

 protected:
  void Change() override;

 private:
  friend class TKxSkinSvgImageCollection;
  void AutoRefreshNow();
  bool Designing() const;
  TKxSkinSvgImageCollection* FImages;
  bool FAutoRefresh = false;
  bool FNeedsRefresh = true;
  bool FRefreshing = false;
  int FSeenWidth, FSeenHeight;
  mutable std::unordered_map<std::string, int> FNameIndex;
  mutable bool FNameIndexValid = false;
};

// "#rrggbb" in lower-case hex from the colour (system colours resolved).
std::string ColorToHtmlColor(TColor AColor);
// Replaces, without regard to case and in this order, every fill="black", fill="#000000",
// fill="#000", stroke="black", stroke="#000000", stroke="#000" of the brush's source by
// fill="colour" / stroke="colour". Other spellings of black stay black.
void ApplyColorToSvg(TKxSvgBrush* Brush, TColor AColor);

// Registers the SVG list, image and animation classes with the streaming system (idempotent).
void RegisterKxSkinSvgClasses();
