// The skin resource manager: the one object every skinned component asks for its images by name.
//
// A name resolves, in this order, against an image file of that name, the SVG resources (rasterised
// once into the run-time cache), the skin bitmap list of the data module, files relative to the
// program's folder and to the design-time project folder; finally the OnGetImage event may supply
// or replace the answer. The manager also edits the lists (add, replace, delete, back up, restore,
// grey out), loads whole skins from skin resource files (".kxskin", "KxSkinDesignTimeRes.tmp") and
// moves gResVersion whenever the set of images may have changed, so that frame strips re-resolve.
//
// Images returned by lookups belong to the manager's lists: callers never free them and must not
// keep them past a move of gResVersion.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "uKxSkinImageList.h"
#include "uKxSkinIntf.h"
#include "vcl/Classes.h"

class TKxSkinResDM;

// Display-scale variant of an image, written as a ResID suffix ("KxSkinBtn_close@DPI150").
enum TKxResDPIScale { ds100, ds150, ds200, ds300 };

// Lets the application supply or replace the image found for ResID (called for every lookup).
using TOnGetImageEvent = std::function<void(TObject* Sender, const std::string& ResID, TKxSkinImage*& Image)>;

// One entry of a design-time listing of the skin images.
struct TKxSkinImageNodeRec {
  std::string ID;
  TKxResDPIScale DPIScale = ds100;
  TKxSkinImage* Image = nullptr;
  std::string Description;
};
using PKxSkinImageNode = TKxSkinImageNodeRec*;

// What the manager needs from the SVG image list. That list and the SVG renderer live in the
// library above this one (kx_svgskin), which installs these functions together with the list's
// class (SetKxSkinSvgImageListClass) before the data module is built with it. Without them the
// data module has no SVG list: SVG lookups find nothing, AddSvgRes returns -1 and ".svg" files do
// not load.
struct TKxSvgImageListAccess {
  std::function<int(TComponent* List)> Count;
  std::function<std::string(TComponent* List, int Index)> ResID;
  // Optional: the first item whose trimmed upper-case name is ResID's, or -1 (without it the
  // manager scans the items with Count and ResID).
  std::function<int(TComponent* List, const std::string& ResID)> IndexOf;
  // Appends an item; returns its index.
  std::function<int(TComponent* List, const std::string& SvgText, const std::string& ResID,
                    const std::string& Description)>
      Add;
  std::function<void(TComponent* List, int Index, const std::string& SvgText)> SetSource;
  std::function<void(TComponent* List, int Index)> Delete;
  // Replaces Dest's items by copies of Source's items.
  std::function<void(TComponent* Dest, TComponent* Source)> Assign;
  // Rasterises item Index at Scale (its own size times Scale) into Image; false when it cannot.
  std::function<bool(TComponent* List, int Index, double Scale, TKxSkinImage& Image)> RenderItem;
  // Rasterises item Index at Width x Height pixels into Image; false when it cannot.
  std::function<bool(TComponent* List, int Index, int Width, int Height, TKxSkinImage& Image)> RenderItemSize;
  // A number that moves whenever what item Index renders may have changed (its source, colour,
  // grey or size, or the item itself replaced): rasters made under another number are stale.
  std::function<std::uint64_t(TComponent* List, int Index)> Stamp;
  // Rasterises SVG text at its own size times Scale into Image; false when it cannot.
  std::function<bool(const std::string& SvgText, double Scale, TKxSkinImage& Image)> RenderText;
};
void SetKxSvgImageListAccess(TKxSvgImageListAccess Access);
const TKxSvgImageListAccess& KxSvgImageListAccess();

// A sorted name index over an image list: trimmed upper-case ResID -> item index. It rebuilds
// itself from the list when the list's item count or change stamp moved, and verifies every hit.
class TKxResNameIndex {
 public:
  int IndexOf(TKxSkinImageList* List, const std::string& ResID);
  // True when the index matches List as it is now.
  bool InSync(const TKxSkinImageList* List) const;
  // Records an item just added to List at Index; WasInSync tells whether the index matched List
  // before the item was added (otherwise the next lookup rebuilds it).
  void Add(TKxSkinImageList* List, const std::string& ResID, int Index, bool WasInSync);
  void Clear();
  int Count() const { return int(FEntries.size()); }

 private:
  void Rebuild(TKxSkinImageList* List);
  int Find(const std::string& Key) const;

  std::vector<std::pair<std::string, int>> FEntries;  // sorted by key, then index
  const TKxSkinImageList* FList = nullptr;
  std::uint64_t FStamp = 0;
};

class TKxSkinResManager : public TPersistent {
  KX_CLASS(TKxSkinResManager)
 public:
  // Binds the data module's lists (the bitmap list enters cache mode at once) and creates an
  // empty run-time cache.
  TKxSkinResManager();
  ~TKxSkinResManager() override;

  // ---- Lookups (never raise; nil / -1 when nothing matches) ----
  TKxSkinImage* GetImageByName(const TKxResID& ResID, bool UseDPIImage = true);
  TKxSkinImage* GetImageByFileName(const std::string& FileName);
  TKxSkinImage* GetImageByNameSvg(const TKxResID& ResID, bool UseDPIImage = true);
  // The SVG resource ResID rasterised at Width x Height, kept in the run-time cache (one raster
  // per name and size, made again once the item changed). nil for an unknown name or a size
  // below 1.
  TKxSkinImage* GetSvgImageBySize(const TKxResID& ResID, int Width, int Height);
  int IndexOfRes(const TKxResID& ResID);
  int IndexOfFileName_RunTime(const std::string& Name);
  int IndexOfSvgRes(const TKxResID& ResID);

  // ---- Editing ----
  int AddRes(const TBitmap32* Image, const TKxResID& ResID, const std::string& Description = "");
  // Loads by extension: ".png" (blend mode when it has alpha), ".svg" (into the SVG list), any
  // other through the bitmap loader. An empty ResID becomes the file's base name. Loader errors
  // pass through.
  int AddRes(const std::string& FileName, const TKxResID& ResID, const std::string& Description = "");
  int ReplaceRes(const TKxResID& DestResID, const TBitmap32* Image);
  // The item keeps its ResID and description; NewResID and NewDescription are not applied.
  int ReplaceRes(const TKxResID& DestResID, const std::string& FileName, const TKxResID& NewResID = "",
                 const std::string& NewDescription = "");
  int AddSvgRes(const std::string& SvgText, const TKxResID& ResID, const std::string& Description = "");
  int ReplaceSvgRes(const TKxResID& DestResID, const std::string& SvgFileName, const TKxResID& NewResID = "",
                    const std::string& NewDescription = "");
  void Delete(const TKxResID& ResID);
  void DeleteSvg(const TKxResID& ResID);
  void RemoveResID_RunTime(const TKxResID& ResID);
  void BeginUpdate();
  void EndUpdate();

  // ---- Backup, restore, grey ----
  void BackupImageByID(const TKxResID& ResID);
  void RestoreImageByID(const TKxResID& ResID, bool UseDPIImage = true);
  TKxSkinImage* MakeGrayscaleImageByID(const TKxResID& ResID, bool UseDPIImage = true);

  // ---- Display scale (high-DPI mode is off: names come back unchanged, no variants) ----
  TKxResID GetDPIScaleResID(const TKxResID& ResID) const;
  virtual int GetResIDByDPIScale(const TKxResID& SourceResID);

  // ---- Whole skins ----
  // Loads the skin resource file RunTimeResFileName (an empty name means the install folder's
  // "KxSkinDesignTimeRes.tmp"; a file that does not exist is first written with the current
  // skin). Both list blocks are checked completely before either list changes: a malformed file
  // raises EReadError and leaves the current skin untouched.
  void Refresh(const std::string& RunTimeResFileName = "");
  // Re-creates the data module with the built-in catalogue and binds its lists again.
  void Reload();
  // The text written for a skin resource file: the main list's block, then the SVG list's block.
  std::string SkinFileText();

  // Moves gResVersion.
  virtual void DoImageChanged();

  // ---- Properties ----
  bool Designing() const { return FDesigning; }
  void SetDesigning(bool Value) { FDesigning = Value; }
  TKxSkinImageList* RunTimeImageList() const { return FRunTimeImageList; }
  TKxSkinImageList* ImageList();
  void SetImageList(TKxSkinImageList* Value);
  TComponent* SvgImageList();
  void SetSvgImageList(TComponent* Value);
  const TOnGetImageEvent& OnGetImage() const { return FOnGetImage; }
  void SetOnGetImage(TOnGetImageEvent Value) { FOnGetImage = std::move(Value); }

 private:
  void BindLists(bool Force);
  void UnhookImageList();
  TKxSkinImage* LookupBitmapList(const TKxResID& ResID, bool UseDPIImage);
  TKxSkinImage* LoadFileIntoRunTime(const std::string& FileName, const std::string& Key);
  void RemoveRunTimeEntry(const std::string& ResID);
  TKxSkinImage* CachedSvgRaster(const std::string& Key, int SvgIndex, int Width, int Height);
  void DropSvgRasters(const std::string& ResID);

  TKxSkinImageList* FImageList = nullptr;         // not owned: the data module's main list
  TKxSkinImageList* FRunTimeImageList = nullptr;  // owned: files and rasterised SVG resources
  TComponent* FSvgImageList = nullptr;            // not owned, may be nil
  const TKxSkinResDM* FBoundDM = nullptr;         // the module the lists were taken from
  bool FDesigning = false;
  TOnGetImageEvent FOnGetImage;
  TKxResNameIndex FResIdx;
  TKxResNameIndex FRunIdx;
  // Rasters of SVG resources in the run-time cache: cache key -> (SVG name key, item stamp).
  std::map<std::string, std::pair<std::string, std::uint64_t>> FSvgRasters;
};

// The process-wide manager, created on first call.
TKxSkinResManager* TKxSkinResManagerObj();

// The design-time project folder (set by the resource designer); empty at run time.
extern std::string gKxDesignBasePath;

// The message Refresh raises when it can neither find nor create its file.
constexpr const char* KxSkinResFileNotFoundMsg = "Not found KxSkinDesignTimeRes.tmp file!";

// ---- Display-scale names ----
std::string GetDPIScaleTextFromResID(const TKxResID& ResID);  // 7 characters from "@DPI", or ""
TKxResDPIScale TextToKxResDPIScale(const std::string& Text);
TKxResDPIScale GetDPIScaleFromResID(const TKxResID& ResID);
std::string KxResDPIScaleToText(TKxResDPIScale Scale);
TKxResID TrimDPIScaleText(const TKxResID& ResID);
TKxResID IncludeDPIScaleText(const TKxResID& ResID, TKxResDPIScale Scale);

// Byte size of the image written in the bitmap file format.
std::int64_t GetKxSkinImageBytes(const TBitmap32* Image);

// The block of a skin resource file that starts with the line StartLine (compared trimmed), up to
// and including the "end" that closes it; nested component blocks are refused. Empty when the file
// has no such line. Raises EReadError when the block is not closed.
std::string ExtractSkinListBlock(const std::string& FileText, const std::string& StartLine);
