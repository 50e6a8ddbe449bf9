// The skin resource manager: lookup order, name indexes, list editing, skin resource files.
#include "uKxSkinResManager.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "gfx/Codecs.h"
#include "uKxComm.h"
#include "uKxSkinLinkResDM.h"
#include "vcl/Streaming.h"
#include "vcl/SysUtils.h"
#include "vcl/TypInfo.h"

// Last-resort base folder for path-like names in GetImageByName, tried after the executable's
// folder; the unit's shutdown clears it.
std::string gKxDesignBasePath;

namespace {

// Matched against whole trimmed lines by ExtractSkinListBlock with plain string equality, so
// spacing inside the line and letter case must match exactly.
const char* const kMainBlockStart = "object KxSkinImageListMain: TKxSkinImageList";
const char* const kSvgBlockStart = "object KxSkinImageListSvg: TKxSkinSvgImageList";
// Refresh joins this to the install path by plain concatenation, with no separator added.
const char* const kDesignTimeResFile = "KxSkinDesignTimeRes.tmp";
// Appended to the trimmed name to form the backup item's name in the main list, e.g. "Btn " gives
// "Btn_$Bak$".
const char* const kBackupSuffix = "_$Bak$";

// A function-local static is built on first use, so SetKxSvgImageListAccess works even when called
// during another unit's static initialisation.
TKxSvgImageListAccess& SvgAccess() {
  static TKxSvgImageListAccess access;
  return access;
}

// "\" separates folders in the names applications pass; this platform uses "/".
std::string NativePath(const std::string& s) {
  // For example "skins\btn.png" becomes "skins/btn.png"; forward slashes pass through unchanged.
  std::string r = s;
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

// Any backslash, slash or dot counts, so "btn.png" and "a.b" are path-like and "BtnNormal" is not;
// path-like names are also probed as files by GetImageByName.
bool IsPathLike(const std::string& ResID) { return ResID.find_first_of("\\/.") != std::string::npos; }

std::string CombinePath(const std::string& Base, const std::string& Name) {
  std::filesystem::path p = std::filesystem::path(NativePath(Base)) / NativePath(Name);
  // lexically_normal folds "." and ".." without touching the disk, e.g. "/opt/app" and
  // "img\..\a.png" give "/opt/app/a.png".
  return p.lexically_normal().string();
}

std::string ExeFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty folder, and GetImageByName then skips the executable-folder
  // lookup.
  if (ec) return std::string();
  return exe.parent_path().string();
}

std::string ReadWholeFile(const std::string& FileName) {
  TFileStream fs(FileName, fmOpenRead);
  std::int64_t size = fs.Size();
  // The size is checked before the buffer is allocated, so a file over the form text limit raises
  // EReadError instead of being read.
  if (size > TFormReadLimits().MaxTextSize) throw EReadError(FileName + ": file too large");
  std::string text(std::size_t(size), '\0');
  // An empty file yields an empty string without any read.
  if (size > 0) fs.ReadBuffer(text.data(), size);
  return text;
}

void WriteWholeFile(const std::string& FileName, const std::string& Text) {
  // Stream errors propagate; Refresh catches EStreamError from this and reports the file as
  // missing.
  TFileStream fs(FileName, fmCreate);
  fs.WriteBuffer(Text.data(), std::int64_t(Text.size()));
}

// Loads an image file by its extension: ".png" through the PNG loader (blend mode when the file
// has alpha, opaque otherwise), ".svg" through the SVG renderer, anything else through the bitmap
// loader. Errors pass through.
void LoadImageFileByExt(const std::string& FileName, TKxSkinImage& Image) {
  std::string path = NativePath(FileName);
  // The extension is upper-cased, so ".Png" and ".png" both take the PNG branch.
  std::string ext = UpperCase(ExtractFileExt(path));
  if (ext == ".PNG") {
    bool alpha = false;
    // The loader reports through alpha whether the file had an alpha channel, which picks the draw
    // mode below.
    LoadBitmap32FromFile(Image, path, &alpha);
    Image.SetDrawMode(alpha ? dmBlend : dmOpaque);
  } else if (ext == ".SVG") {
    const TKxSvgImageListAccess& a = SvgAccess();
    if (!a.RenderText) throw EImageError("SVG: no SVG renderer is installed for " + FileName);
    // A scale of 1.0 renders the SVG at its own size; a false result is turned into an error.
    if (!a.RenderText(ReadUTF8File(path), 1.0, Image)) throw EImageError("SVG: cannot render " + FileName);
    Image.SetIsFromSVG(true);
  } else {
    LoadBitmap32FromFile(Image, path);
  }
}

}  // namespace

// The whole access table is replaced; members left empty disable the matching SVG features in the
// manager.
void SetKxSvgImageListAccess(TKxSvgImageListAccess Access) { SvgAccess() = std::move(Access); }

const TKxSvgImageListAccess& KxSvgImageListAccess() { return SvgAccess(); }

// ---------------------------------------------------------------------------------------------
// Display-scale names

std::string GetDPIScaleTextFromResID(const TKxResID& ResID) {
  std::size_t p = ResID.find("@DPI");
  // Seven characters from "@DPI" are taken, e.g. "Btn@DPI150" gives "@DPI150"; "Btn@DPI" gives
  // just "@DPI", which maps to ds100.
  return p == std::string::npos ? std::string() : ResID.substr(p, 7);
}

TKxResDPIScale TextToKxResDPIScale(const std::string& Text) {
  if (Text == "@DPI150") return ds150;
  if (Text == "@DPI200") return ds200;
  if (Text == "@DPI300") return ds300;
  // Empty or unrecognised text, including "@DPI100", falls back to ds100.
  return ds100;
}

TKxResDPIScale GetDPIScaleFromResID(const TKxResID& ResID) {
  return TextToKxResDPIScale(GetDPIScaleTextFromResID(ResID));
}

std::string KxResDPIScaleToText(TKxResDPIScale Scale) {
  switch (Scale) {
    case ds150:
      return "@DPI150";
    case ds200:
      return "@DPI200";
    case ds300:
      return "@DPI300";
    default:
      // ds100 and any other value give an empty suffix, so IncludeDPIScaleText with ds100 yields
      // the bare name.
      return std::string();
  }
}

TKxResID TrimDPIScaleText(const TKxResID& ResID) {
  std::size_t p = ResID.find("@DPI");
  // Everything from the first "@DPI" on is cut, e.g. "Btn@DPI200" gives "Btn".
  return p == std::string::npos ? ResID : ResID.substr(0, p);
}

TKxResID IncludeDPIScaleText(const TKxResID& ResID, TKxResDPIScale Scale) {
  // For example "Btn@DPI150" with ds200 gives "Btn@DPI200", and with ds100 gives "Btn".
  return TrimDPIScaleText(ResID) + KxResDPIScaleToText(Scale);
}

std::int64_t GetKxSkinImageBytes(const TBitmap32* Image) {
  if (!Image || Image->Empty()) return 0;
  // The size is found by encoding the whole image as a BMP in memory, so each call costs a full
  // encode.
  return std::int64_t(SaveBMPToMemory(*Image, true).size());
}

// ---------------------------------------------------------------------------------------------
// Skin file blocks

std::string ExtractSkinListBlock(const std::string& FileText, const std::string& StartLine) {
  // Find the start line.
  std::size_t pos = 0, blockStart = std::string::npos, scan = 0;
  // Line numbers are counted so errors can name the file line where the problem or the block
  // starts.
  int line = 1, startLineNo = 0;
  // The loop runs while pos <= size so that a last line with no newline is still compared.
  while (pos <= FileText.size()) {
    std::size_t e = FileText.find('\n', pos);
    if (e == std::string::npos) e = FileText.size();
    if (Trim(FileText.substr(pos, e - pos)) == StartLine) {
      blockStart = pos;
      // The token walk starts at the end of the start line, so its "object" word is not seen
      // again.
      scan = e;
      startLineNo = line;
      break;
    }
    if (e >= FileText.size()) break;
    pos = e + 1;
    ++line;
  }
  // An empty result means the block is absent; callers rely on this instead of an exception.
  if (blockStart == std::string::npos) return std::string();

  // Walk the tokens after it, counting item ... end and the closing end of the block. Strings,
  // character codes and binary data are skipped; an identifier right after "=" is a value.
  int depth = 1, angle = 0;
  bool afterEquals = false;
  const std::size_t n = FileText.size();
  std::size_t i = scan;
  while (i < n) {
    char c = FileText[i];
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A doubled quote inside a string is an escaped quote; a newline or end of text before the
    // closing quote is an error.
    if (c == '\'') {
      ++i;
      for (;;) {
        if (i >= n || FileText[i] == '\n') throw EReadError("Unterminated string in the skin file", line);
        if (FileText[i] == '\'') {
          if (i + 1 < n && FileText[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      afterEquals = false;
      continue;
    }
    // Binary data in braces is skipped whole, but its newlines are still counted so later errors
    // report the right line.
    if (c == '{') {
      std::size_t close = FileText.find('}', i);
      if (close == std::string::npos) throw EReadError("Unterminated binary data in the skin file", line);
      line += int(std::count(FileText.begin() + std::ptrdiff_t(i), FileText.begin() + std::ptrdiff_t(close), '\n'));
      i = close + 1;
      afterEquals = false;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t s = i;
      // Dots are part of a word, so dotted property paths read as one identifier.
      while (i < n && (std::isalnum(static_cast<unsigned char>(FileText[i])) || FileText[i] == '_' || FileText[i] == '.'))
        ++i;
      std::string word = LowerCase(FileText.substr(s, i - s));
      // A word right after "=" is a property value, so a value spelled "end" or "item" does not
      // change the depth.
      if (afterEquals) {
        afterEquals = false;
        continue;
      }
      // A nested component header ends the read, since a list block may hold only its own
      // properties.
      if (word == "object" || word == "inherited" || word == "inline")
        throw EReadError("A skin image list may not contain other components", line);
      // "item" opens a level only inside <...>, and each item is closed by its own "end". Trace:
      // "object X: T / Items = < / item / end> / end" gives depths 1, 2, 1, 0, and the last end
      // returns the block.
      if (word == "item" && angle > 0) {
        ++depth;
      } else if (word == "end") {
        // The block runs from the start line through its closing "end", with one newline added.
        if (--depth == 0) return FileText.substr(blockStart, i - blockStart) + "\n";
      }
      continue;
    }
    // Any other character breaks the link between "=" and a following word.
    if (c == '=') afterEquals = true;
    else afterEquals = false;
    if (c == '<') ++angle;
    if (c == '>') --angle;
    ++i;
  }
  // The text ended before the block closed; the error names the start line.
  throw EReadError("The block \"" + StartLine + "\" is not closed", startLineNo);
}

// ---------------------------------------------------------------------------------------------
// TKxResNameIndex

void TKxResNameIndex::Clear() {
  FEntries.clear();
  // Forgetting the list makes the next IndexOf rebuild.
  FList = nullptr;
  FStamp = 0;
}

void TKxResNameIndex::Rebuild(TKxSkinImageList* List) {
  TKxSkinBitmapCollection* c = List->Bitmaps();
  FEntries.clear();
  FEntries.reserve(std::size_t(c->Count()));
  // Entries pair each item's normalised name with its index; duplicate names stay as separate
  // entries.
  for (int i = 0; i < c->Count(); ++i) FEntries.emplace_back(KxResNameKey(c->Items(i)->ResID()), i);
  // Pairs sort by name, then index, so among items with equal names the lowest index comes first
  // and is the one Find returns.
  std::sort(FEntries.begin(), FEntries.end());
  FList = List;
  // The stamp recorded here is what IndexOf and InSync compare against to detect later changes.
  FStamp = List->ChangeStamp();
}

int TKxResNameIndex::Find(const std::string& Key) const {
  // Binary search for the first entry with this name; -1 when none matches.
  auto it = std::lower_bound(FEntries.begin(), FEntries.end(), Key,
                             [](const std::pair<std::string, int>& e, const std::string& k) { return e.first < k; });
  if (it == FEntries.end() || it->first != Key) return -1;
  return it->second;
}

int TKxResNameIndex::IndexOf(TKxSkinImageList* List, const std::string& ResID) {
  if (!List) return -1;
  TKxSkinBitmapCollection* c = List->Bitmaps();
  // The index is rebuilt when it was built for another list, the list's stamp moved, or the item
  // counts differ.
  if (FList != List || FStamp != List->ChangeStamp() || Count() != c->Count()) Rebuild(List);
  std::string key = KxResNameKey(ResID);
  int i = Find(key);
  if (i < 0) return -1;
  // A hit is verified: the item may have been moved or renamed behind the index's back.
  if (i < c->Count() && KxResNameKey(c->Items(i)->ResID()) == key) return i;
  // A hit that no longer matches the list triggers one rebuild and a second search.
  Rebuild(List);
  return Find(key);
}

void TKxResNameIndex::Add(TKxSkinImageList* List, const std::string& ResID, int Index, bool WasInSync) {
  // Adding is only valid when the index matched the list before the add; otherwise it is left
  // stale and the next lookup rebuilds it.
  if (!WasInSync || FList != List) return;  // the next lookup rebuilds
  std::pair<std::string, int> e(KxResNameKey(ResID), Index);
  // upper_bound keeps the entries sorted by name and index, and taking the list's new stamp keeps
  // the index in sync after the add.
  FEntries.insert(std::upper_bound(FEntries.begin(), FEntries.end(), e), e);
  FStamp = List->ChangeStamp();
}

bool TKxResNameIndex::InSync(const TKxSkinImageList* List) const {
  return List && FList == List && FStamp == List->ChangeStamp() && Count() == List->Bitmaps()->Count();
}

// ---------------------------------------------------------------------------------------------
// TKxSkinResManager

TClass TKxSkinResManager::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinResManager>("TKxSkinResManager", TPersistent::StaticClass()).Build();
  return c;
}

TKxSkinResManager::TKxSkinResManager() {
  // The run-time list has no owner; the destructor deletes it.
  FRunTimeImageList = new TKxSkinImageList(nullptr);
  // Run-time entries are requested as soon as they are made: holding them as bitmap objects spares
  // a second copy of their pixels in a cache block.
  FRunTimeImageList->SetAutoCacheMode(false);
  // Forced so the manager binds to the data module's lists on creation, even when none exist yet.
  BindLists(true);
}

TKxSkinResManager::~TKxSkinResManager() {
  // The change handler is removed before the manager goes, so the list no longer calls back into
  // it.
  UnhookImageList();
  delete FRunTimeImageList;
}

void TKxSkinResManager::UnhookImageList() {
  // Only a list that is still the data module's is alive to be unhooked.
  if (FImageList && FImageList == GetKxSkinResDM_KxSkinImageListMain()) FImageList->OnChange = nullptr;
}

void TKxSkinResManager::BindLists(bool Force) {
  // Fast path: the same module, whose main list is still ours and carries our change handler (only
  // the module's current list is dereferenced: an old one may be gone).
  TKxSkinImageList* main = GetKxSkinResDM_KxSkinImageListMain();
  // The fast path needs the same module, the same main list and the handler still set; the SVG
  // list is not compared here.
  if (!Force && main && main == FImageList && GetKxSkinResDM() == FBoundDM && main->OnChange) return;
  FBoundDM = GetKxSkinResDM();
  TComponent* svg = GetKxSkinResDM_KxSkinSvgImageListMain();
  // A list without our change handler is a new list, even at an address an old one had.
  bool same = main == FImageList && svg == FSvgImageList && (!main || main->OnChange);
  if (same && !Force) return;
  // Only a change away from a list that was already bound counts as a rebind and moves the
  // version; the first bind does not.
  bool rebinding = FImageList != nullptr && !same;
  // On a forced rebind of the same lists the old handler is cleared before being set again.
  if (same) UnhookImageList();
  FImageList = main;
  FSvgImageList = svg;
  // Cached indexes refer to the old list's items, so they are dropped.
  FResIdx.Clear();
  if (FImageList) {
    FImageList->EnableCacheMode();
    // The handler captures this, which is why the destructor and Reload unhook it first.
    FImageList->OnChange = [this](TObject*) { DoImageChanged(); };
  }
  if (rebinding) ++gResVersion;
}

TKxSkinImageList* TKxSkinResManager::ImageList() {
  BindLists(false);
  // Each accessor rebinds on demand, so a recreated data module is picked up on the next call.
  return FImageList;
}

TComponent* TKxSkinResManager::SvgImageList() {
  BindLists(false);
  return FSvgImageList;
}

// Bumping the shared version tells holders of resolved images to look them up again.
void TKxSkinResManager::DoImageChanged() { ++gResVersion; }

// ---- Lookups ----

int TKxSkinResManager::IndexOfRes(const TKxResID& ResID) {
  BindLists(false);
  return FResIdx.IndexOf(FImageList, ResID);
}

int TKxSkinResManager::IndexOfFileName_RunTime(const std::string& Name) {
  // The run-time index covers both loaded files and SVG rasters, both keyed by the name given at
  // load time.
  return FRunIdx.IndexOf(FRunTimeImageList, Name);
}

int TKxSkinResManager::IndexOfSvgRes(const TKxResID& ResID) {
  BindLists(false);
  const TKxSvgImageListAccess& a = SvgAccess();
  if (!FSvgImageList) return -1;
  // The installed IndexOf is preferred; otherwise the items are scanned linearly by normalised
  // name, and -1 is returned when Count or ResID is missing.
  if (a.IndexOf) return a.IndexOf(FSvgImageList, ResID);
  if (!a.Count || !a.ResID) return -1;
  std::string key = KxResNameKey(ResID);
  int n = a.Count(FSvgImageList);
  for (int i = 0; i < n; ++i)
    if (KxResNameKey(a.ResID(FSvgImageList, i)) == key) return i;
  return -1;
}

TKxSkinImage* TKxSkinResManager::LookupBitmapList(const TKxResID& ResID, bool /*UseDPIImage*/) {
  // High-DPI mode is off: the display-scale variant (GetResIDByDPIScale) is never asked for.
  int i = IndexOfRes(ResID);
  // FImageList is valid here because IndexOfRes rebinds and returns -1 when there is no list.
  return i < 0 ? nullptr : FImageList->Bitmap(i);
}

// Lookup order: an existing file path, the SVG list, the main list, then the path under the
// executable's folder and under gKxDesignBasePath; the first hit wins.
TKxSkinImage* TKxSkinResManager::GetImageByName(const TKxResID& ResID, bool UseDPIImage) {
  // Blank names return at once, without calling FOnGetImage.
  if (Trim(ResID).empty()) return nullptr;
  BindLists(false);
  TKxSkinImage* result = nullptr;
  const bool isPath = IsPathLike(ResID);
  // A relative path is checked against the working folder first.
  if (isPath && FileExists(NativePath(ResID))) result = GetImageByFileName(ResID);
  if (!result) result = GetImageByNameSvg(ResID, UseDPIImage);
  if (!result) result = LookupBitmapList(ResID, UseDPIImage);
  if (!result && isPath) {
    std::string exeDir = ExeFolder();
    if (!exeDir.empty()) {
      std::string p = CombinePath(exeDir, ResID);
      if (FileExists(p)) result = GetImageByFileName(p);
    }
  }
  if (!result && isPath && !gKxDesignBasePath.empty()) {
    std::string p = CombinePath(gKxDesignBasePath, ResID);
    if (FileExists(p)) result = GetImageByFileName(p);
  }
  // The hook sees the final result, null included, for every non-blank name.
  if (FOnGetImage) FOnGetImage(this, ResID, result);
  return result;
}

TKxSkinImage* TKxSkinResManager::LoadFileIntoRunTime(const std::string& FileName, const std::string& Key) {
  TKxSkinImage img;
  try {
    // The file is decoded into a local image first, so a failed load leaves the run-time list
    // unchanged.
    LoadImageFileByExt(FileName, img);
  } catch (const std::exception&) {
    return nullptr;  // lookups never raise: an unreadable file resolves to nothing
  }
  // Sync is tested before Add, because Add moves the list's stamp.
  bool wasInSync = FRunIdx.InSync(FRunTimeImageList);
  TKxSkinBitmapItem* item = FRunTimeImageList->Bitmaps()->Add();
  item->SetResID(Key);
  item->SetBitmap(&img);
  // The SVG flag is carried over explicitly to the stored bitmap.
  item->GetBitmap()->SetIsFromSVG(img.IsFromSVG());
  FRunIdx.Add(FRunTimeImageList, Key, item->Index(), wasInSync);
  // The pointer returned belongs to the run-time list's item, not to the local image.
  return item->GetBitmap();
}

TKxSkinImage* TKxSkinResManager::GetImageByFileName(const std::string& FileName) {
  if (Trim(FileName).empty()) return nullptr;
  // The name is used as given, so one file reached by two spellings gets two run-time entries.
  const std::string& key = FileName;  // high-DPI mode is off: no scale suffix
  TKxSkinImage* result = nullptr;
  int i = IndexOfFileName_RunTime(key);
  if (i >= 0)
    result = FRunTimeImageList->Bitmap(i);
  else
    result = LoadFileIntoRunTime(FileName, key);
  if (FOnGetImage) FOnGetImage(this, key, result);
  return result;
}

TKxSkinImage* TKxSkinResManager::CachedSvgRaster(const std::string& Key, int SvgIndex, int Width, int Height) {
  const TKxSvgImageListAccess& a = SvgAccess();
  // Without a Stamp function every stamp is 0, so a cached raster is never seen as outdated.
  std::uint64_t stamp = a.Stamp ? a.Stamp(FSvgImageList, SvgIndex) : 0;
  std::string cacheKey = KxResNameKey(Key);
  int ri = IndexOfFileName_RunTime(Key);
  if (ri >= 0) {
    auto it = FSvgRasters.find(cacheKey);
    // A raster made from an older state of the item is dropped (its holders re-resolve).
    if (it == FSvgRasters.end() || it->second.second == stamp) return FRunTimeImageList->Bitmap(ri);
    // An outdated raster is removed and rendered again below.
    RemoveRunTimeEntry(Key);
  }
  TKxSkinImage img;
  try {
    // A positive width picks sized rendering; otherwise the item is rendered at scale 1.0.
    bool ok = Width > 0 ? (a.RenderItemSize && a.RenderItemSize(FSvgImageList, SvgIndex, Width, Height, img))
                        : (a.RenderItem && a.RenderItem(FSvgImageList, SvgIndex, 1.0, img));
    // A failed or missing renderer caches nothing and gives null.
    if (!ok) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  bool wasInSync = FRunIdx.InSync(FRunTimeImageList);
  TKxSkinBitmapItem* item = FRunTimeImageList->Bitmaps()->Add();
  item->SetResID(Key);
  item->SetBitmap(&img);
  item->GetBitmap()->SetIsFromSVG(true);
  FRunIdx.Add(FRunTimeImageList, Key, item->Index(), wasInSync);
  // The SVG item's own name is stored so DropSvgRasters can find every size rendered from it;
  // without ResID the cache key stands in.
  std::string nameKey = a.ResID ? KxResNameKey(a.ResID(FSvgImageList, SvgIndex)) : cacheKey;
  FSvgRasters[cacheKey] = {nameKey, stamp};
  return item->GetBitmap();
}

TKxSkinImage* TKxSkinResManager::GetImageByNameSvg(const TKxResID& ResID, bool /*UseDPIImage*/) {
  if (ResID.empty()) return nullptr;
  BindLists(false);
  if (!FSvgImageList) return nullptr;
  int si = IndexOfSvgRes(ResID);
  if (si < 0) return nullptr;
  // GetDPIScaleResID returns the name unchanged, so the native-size raster is cached under the
  // name itself.
  return CachedSvgRaster(GetDPIScaleResID(ResID), si, 0, 0);
}

TKxSkinImage* TKxSkinResManager::GetSvgImageBySize(const TKxResID& ResID, int Width, int Height) {
  if (Width < 1 || Height < 1 || Trim(ResID).empty()) return nullptr;
  BindLists(false);
  if (!FSvgImageList) return nullptr;
  int si = IndexOfSvgRes(ResID);
  if (si < 0) return nullptr;
  // Each size gets its own entry, e.g. "Arrow" at 16 by 24 is cached as "Arrow@16x24".
  std::string key = Trim(ResID) + "@" + std::to_string(Width) + "x" + std::to_string(Height);
  return CachedSvgRaster(key, si, Width, Height);
}

void TKxSkinResManager::DropSvgRasters(const std::string& ResID) {
  std::string nameKey = KxResNameKey(ResID);
  for (auto it = FSvgRasters.begin(); it != FSvgRasters.end();) {
    if (it->second.first == nameKey) {
      std::string key = it->first;
      // erase returns the next iterator, so the walk stays valid while records are removed.
      it = FSvgRasters.erase(it);
      RemoveRunTimeEntry(key);
    } else {
      ++it;
    }
  }
}

// ---- Editing ----

int TKxSkinResManager::AddRes(const TBitmap32* Image, const TKxResID& ResID, const std::string& Description) {
  BindLists(false);
  if (!FImageList) return -1;
  // Checked before Add, because Add moves the stamp.
  bool wasInSync = FResIdx.InSync(FImageList);
  TKxSkinBitmapItem* item = FImageList->Bitmaps()->Add();
  item->SetResID(ResID);
  item->SetDescription(Description);
  item->SetBitmap(Image);
  int index = item->Index();
  FResIdx.Add(FImageList, ResID, index, wasInSync);
  DoImageChanged();
  return index;
}

int TKxSkinResManager::AddRes(const std::string& FileName, const TKxResID& ResID, const std::string& Description) {
  std::string path = NativePath(FileName);
  // A blank name is taken from the file name without its extension, e.g. "img\Btn.png" gives
  // "Btn".
  TKxResID name = Trim(ResID).empty() ? ChangeFileExt(ExtractFileName(path), "") : ResID;
  // SVG files go to the SVG list; load errors propagate here, unlike in lookups.
  if (UpperCase(ExtractFileExt(path)) == ".SVG") return AddSvgRes(ReadUTF8File(path), name, Description);
  TKxSkinImage img;
  LoadImageFileByExt(path, img);
  return AddRes(&img, name, Description);
}

int TKxSkinResManager::ReplaceRes(const TKxResID& DestResID, const TBitmap32* Image) {
  int i = IndexOfRes(DestResID);
  // A name missing from the main list gives -1 and changes nothing.
  if (i < 0) return -1;
  FImageList->SetBitmap(i, Image);
  DoImageChanged();
  return i;
}

int TKxSkinResManager::ReplaceRes(const TKxResID& DestResID, const std::string& FileName, const TKxResID& /*NewResID*/,
                                  const std::string& /*NewDescription*/) {
  int i = IndexOfRes(DestResID);
  if (i < 0) return -1;
  std::string path = NativePath(FileName);
  TKxSkinImage img;
  // PNG files choose blend or opaque mode by alpha; every other extension goes through the bitmap
  // loader.
  if (UpperCase(ExtractFileExt(path)) == ".PNG") {
    bool alpha = false;
    LoadBitmap32FromFile(img, path, &alpha);
    img.SetDrawMode(alpha ? dmBlend : dmOpaque);
  } else {
    LoadBitmap32FromFile(img, path);
  }
  FImageList->SetBitmap(i, &img);
  DoImageChanged();
  return i;
}

int TKxSkinResManager::AddSvgRes(const std::string& SvgText, const TKxResID& ResID, const std::string& Description) {
  BindLists(false);
  const TKxSvgImageListAccess& a = SvgAccess();
  if (!FSvgImageList || !a.Add) return -1;
  int index = a.Add(FSvgImageList, SvgText, ResID, Description);
  // The version moves whatever index Add returned.
  DoImageChanged();
  return index;
}

int TKxSkinResManager::ReplaceSvgRes(const TKxResID& DestResID, const std::string& SvgFileName,
                                     const TKxResID& /*NewResID*/, const std::string& /*NewDescription*/) {
  int si = IndexOfSvgRes(DestResID);
  const TKxSvgImageListAccess& a = SvgAccess();
  // The name must be in the SVG list and SetSource installed; otherwise -1.
  if (si < 0 || !a.SetSource) return -1;
  a.SetSource(FSvgImageList, si, ReadUTF8File(NativePath(SvgFileName)));
  // Rasters of the old source would otherwise be served on (the item's stamp moved as well).
  DropSvgRasters(DestResID);
  DoImageChanged();
  return si;
}

void TKxSkinResManager::RemoveRunTimeEntry(const std::string& ResID) {
  // The raster record is dropped even when no run-time entry exists.
  FSvgRasters.erase(KxResNameKey(ResID));
  int i = IndexOfFileName_RunTime(ResID);
  // A missing entry returns without moving the version.
  if (i < 0) return;
  FRunTimeImageList->Bitmaps()->Delete(i);
  // The freed image may be held by a frame strip: moving the version makes it re-resolve.
  ++gResVersion;
}

void TKxSkinResManager::Delete(const TKxResID& ResID) {
  int i = IndexOfRes(ResID);
  if (i >= 0) {
    // The main list is tried first; only names absent from it fall through to the run-time cache.
    FImageList->Bitmaps()->Delete(i);
    DoImageChanged();
    return;
  }
  RemoveRunTimeEntry(ResID);
}

void TKxSkinResManager::DeleteSvg(const TKxResID& ResID) {
  int si = IndexOfSvgRes(ResID);
  const TKxSvgImageListAccess& a = SvgAccess();
  if (si >= 0 && a.Delete) {
    a.Delete(FSvgImageList, si);
    // Its rasters in the run-time cache can no longer be reached under the SVG's name.
    DropSvgRasters(ResID);
    // The native-size raster's key is removed as well, in case no raster record pointed to it.
    RemoveRunTimeEntry(GetDPIScaleResID(ResID));
    DoImageChanged();
    return;
  }
  // Without a matching SVG item the name is treated as a run-time entry.
  RemoveRunTimeEntry(ResID);
}

void TKxSkinResManager::RemoveResID_RunTime(const TKxResID& ResID) { RemoveRunTimeEntry(ResID); }

void TKxSkinResManager::BeginUpdate() {
  BindLists(false);
  // Calls must be paired with EndUpdate, which uses the list bound at that time.
  if (FImageList) FImageList->Bitmaps()->BeginUpdate();
}

void TKxSkinResManager::EndUpdate() {
  if (FImageList) FImageList->Bitmaps()->EndUpdate();
}

// ---- Backup, restore, grey ----

void TKxSkinResManager::BackupImageByID(const TKxResID& ResID) {
  // The full lookup is used, so the source may be a file, an SVG raster or a list item; the backup
  // always lands in the main list.
  TKxSkinImage* img = GetImageByName(ResID, false);
  if (!img) return;
  TKxResID bak = Trim(ResID) + kBackupSuffix;
  // An existing backup is overwritten; otherwise a new item is added.
  if (ReplaceRes(bak, img) < 0) AddRes(img, bak, "");
}

void TKxSkinResManager::RestoreImageByID(const TKxResID& ResID, bool UseDPIImage) {
  // Nothing happens unless both the image and its backup exist.
  if (!GetImageByName(ResID, UseDPIImage)) return;
  int bi = IndexOfRes(Trim(ResID) + kBackupSuffix);
  if (bi < 0) return;
  TKxSkinImage* backup = FImageList->Bitmap(bi);
  // This only affects an image that is an item of the main list.
  ReplaceRes(ResID, backup);
  // Replacing the list item gave it a new image object: resolve again before copying.
  TKxSkinImage* img = GetImageByName(ResID, UseDPIImage);
  bi = IndexOfRes(Trim(ResID) + kBackupSuffix);
  if (img && bi >= 0) {
    backup = FImageList->Bitmap(bi);
    // An image found elsewhere, such as an SVG raster, also gets the backup's pixels copied in.
    if (img != backup) img->Assign(*backup);
  }
  DoImageChanged();
}

TKxSkinImage* TKxSkinResManager::MakeGrayscaleImageByID(const TKxResID& ResID, bool UseDPIImage) {
  TKxSkinImage* img = GetImageByName(ResID, UseDPIImage);
  if (!img) return nullptr;
  TKxResID bak = Trim(ResID) + kBackupSuffix;
  int bi = IndexOfRes(bak);
  if (bi < 0) {
    // The first call saves the coloured image as the backup before greying it.
    BackupImageByID(ResID);
  } else {
    // Start from the coloured image, so that repeated calls give the same grey.
    TKxSkinImage* backup = FImageList->Bitmap(bi);
    if (backup != img) img->Assign(*backup);
  }
  // The image is resolved again, since the backup may have changed the main list.
  img = GetImageByName(ResID, UseDPIImage);
  if (!img) return nullptr;
  // The pixels are converted in place, so every holder of this image sees the grey version.
  ColorToGrayscale(*img, *img, true);
  // Frame strips hold frames cut from the coloured pixels: moving the version makes them re-cut.
  DoImageChanged();
  return img;
}

// ---- Display scale ----

TKxResID TKxSkinResManager::GetDPIScaleResID(const TKxResID& ResID) const { return ResID; }

// High-DPI mode is off, so no display-scale variant is ever found.
int TKxSkinResManager::GetResIDByDPIScale(const TKxResID& /*SourceResID*/) { return -1; }

// ---- Lists ----

void TKxSkinResManager::SetImageList(TKxSkinImageList* Value) {
  BindLists(false);
  // The items of Value are copied into the bound list; the manager does not switch to Value or
  // keep it.
  if (Value && FImageList && Value != FImageList) FImageList->Bitmaps()->Assign(Value->Bitmaps());
  // The version moves even when nothing was copied.
  ++gResVersion;
}

void TKxSkinResManager::SetSvgImageList(TComponent* Value) {
  BindLists(false);
  const TKxSvgImageListAccess& a = SvgAccess();
  // The SVG items are copied only when Assign is installed; the version does not move.
  if (Value && FSvgImageList && Value != FSvgImageList && a.Assign) a.Assign(FSvgImageList, Value);
}

// ---- Whole skins ----

std::string TKxSkinResManager::SkinFileText() {
  BindLists(false);
  std::string text;
  // The main list's text comes before the SVG list's; Refresh reads both blocks back by their
  // start lines.
  if (FImageList) text += ComponentToText(FImageList);
  if (FSvgImageList) text += ComponentToText(FSvgImageList);
  return text;
}

namespace {

// The error again, naming the file, at line FirstLine - 1 + its own line.
EReadError InFile(const std::string& FileName, const EReadError& e, int FirstLine) {
  std::string msg = e.Message();
  int line = 0;
  if (e.Line() > 0) {
    std::string prefix = "Line " + std::to_string(e.Line()) + ": ";
    if (msg.compare(0, prefix.size(), prefix) == 0) msg.erase(0, prefix.size());
    line = FirstLine + e.Line() - 1;
  }
  return EReadError(FileName + ": " + msg, line);
}

// Reads one list block into a fresh component of Cls; errors name the file and its line.
std::unique_ptr<TComponent> ReadSkinBlock(const std::string& FileName, const std::string& FileText,
                                          const std::string& Block, TClass Cls) {
  int firstLine = 1;
  std::size_t at = FileText.find(Block.substr(0, Block.size() - 1));
  if (at != std::string::npos) firstLine += int(std::count(FileText.begin(), FileText.begin() + std::ptrdiff_t(at), '\n'));
  // The scratch component has no owner; unique_ptr frees it when reading throws.
  std::unique_ptr<TComponent> scratch(Cls->CreateComponent(nullptr));
  try {
    ReadComponentFromText(Block, scratch.get());
  } catch (const EReadError& e) {
    throw InFile(FileName, e, firstLine);
  }
  if (scratch->ComponentCount() > 0)
    throw EReadError(FileName + ": a skin image list may not contain other components", firstLine);
  return scratch;
}

}  // namespace

void TKxSkinResManager::Refresh(const std::string& RunTimeResFileName) {
  BindLists(false);
  std::string file = NativePath(RunTimeResFileName);
  // An empty name means the design-time file in the install folder.
  if (file.empty()) {
    // Without an install folder there is no place for the design-time file: it is never made in
    // the working folder.
    std::string base = NativePath(GetKxSkinInstallPath());
    if (base.empty()) throw Exception(KxSkinResFileNotFoundMsg);
    file = base + kDesignTimeResFile;
  }
  // A missing file is first written from the current lists, so the first Refresh creates it.
  if (!FileExists(file)) {
    try {
      WriteWholeFile(file, SkinFileText());
    } catch (const EStreamError&) {
      // Reported below as a missing file.
    }
  }
  // Both a failed write and a missing file end here with the same message.
  if (!FileExists(file)) throw Exception(KxSkinResFileNotFoundMsg);

  std::string text = ReadWholeFile(file);
  std::string mainBlock, svgBlock;
  try {
    mainBlock = ExtractSkinListBlock(text, kMainBlockStart);
    svgBlock = ExtractSkinListBlock(text, kSvgBlockStart);
  } catch (const EReadError& e) {
    // Extraction already counts lines across the whole file, so the line offset is 1.
    throw InFile(file, e, 1);
  }

  // Both blocks are read completely before either list changes.
  std::unique_ptr<TComponent> mainScratch, svgScratch;
  // A block is read only when its list exists, and into scratch components, so a bad block leaves
  // both lists unchanged.
  if (!mainBlock.empty() && FImageList)
    mainScratch = ReadSkinBlock(file, text, mainBlock, TKxSkinImageList::StaticClass());
  // An SVG class that cannot create components skips the SVG block.
  if (!svgBlock.empty() && FSvgImageList && FSvgImageList->ClassType()->CreateComponent)
    svgScratch = ReadSkinBlock(file, text, svgBlock, FSvgImageList->ClassType());

  if (mainScratch) {
    auto* src = static_cast<TKxSkinImageList*>(mainScratch.get());
    FImageList->Bitmaps()->Assign(src->Bitmaps());
  }
  const TKxSvgImageListAccess& a = SvgAccess();
  if (svgScratch && a.Assign) a.Assign(FSvgImageList, svgScratch.get());
  // The version always moves, even when neither block was applied.
  ++gResVersion;
}

void TKxSkinResManager::Reload() {
  // Unhooking must come before the module is reloaded, while the old list can still be matched
  // against the module.
  UnhookImageList();
  FImageList = nullptr;
  FSvgImageList = nullptr;
  FResIdx.Clear();
  // The old lists may be destroyed here, which is why the pointers were cleared first.
  ReloadKxSkinResDM();
  BindLists(true);
  // FImageList was null, so BindLists does not count this as a rebind; the version is moved
  // explicitly.
  ++gResVersion;
}

// ---------------------------------------------------------------------------------------------
// The singleton

namespace {

// Created on first use by TKxSkinResManagerObj and deleted at unit shutdown.
TKxSkinResManager* gManager = nullptr;
// Once set, no manager is created again, so lookups during later teardown return null.
bool gManagerFinalized = false;

TKxSkinImage* ManagerLookup(const TKxResID& ResID, bool UseDPIImage) {
  // After shutdown lookups return null instead of creating a new manager.
  if (gManagerFinalized) return nullptr;
  return TKxSkinResManagerObj()->GetImageByName(ResID, UseDPIImage);
}

struct TKxSkinResManagerUnit {
  // The lookup is installed at static initialisation; the manager itself is only made on the first
  // lookup.
  TKxSkinResManagerUnit() { SetKxImageLookup(&ManagerLookup); }
  ~TKxSkinResManagerUnit() {
    // The flag is set before the manager is deleted, so any lookup made during its destruction
    // returns null.
    gManagerFinalized = true;
    SetKxImageLookup(nullptr);
    delete gManager;
    gManager = nullptr;
    gKxDesignBasePath.clear();
  }
};

TKxSkinResManagerUnit gManagerUnit;

}  // namespace

TKxSkinResManager* TKxSkinResManagerObj() {
  // After finalisation this returns null, and callers must allow for that.
  if (!gManager && !gManagerFinalized) {
    gManager = new TKxSkinResManager();
    // The lookup is installed again each time a manager is created.
    SetKxImageLookup(&ManagerLookup);
  }
  return gManager;
}
