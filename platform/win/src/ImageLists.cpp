// Image lists: equally sized 32-bit images with straight alpha, drawn blended onto a DC.
#include <algorithm>
#include <vector>

#include "WinCore.h"
#include "win/CommCtrl.h"

// Every image in Images is exactly Cx by Cy, cut to that size by ImageList_AddBitmap32.
struct KxImageList {
  int Cx = 16, Cy = 16;
  std::vector<TBitmap32> Images;
};

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  // The flags, initial count and growth arguments are ignored; sizes are limited to 1..4096.
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
  auto* l = new KxImageList;
  l->Cx = cx;
  l->Cy = cy;
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (!list) return FALSE;
  delete list;
  return TRUE;
}

int ImageList_AddBitmap32(HIMAGELIST list, const TBitmap32& image) {
  if (!list || image.Width() < list->Cx || image.Height() < list->Cy) return -1;
  int first = int(list->Images.size());
  // Slices the bitmap left to right into Cx-wide frames from its top Cy rows; a 40-pixel-wide
  // strip with Cx 16 gives two images and drops the last 8 columns. Returns the index of the first
  // one added.
  for (int x = 0; x + list->Cx <= image.Width(); x += list->Cx) {
    TBitmap32 one;
    one.SetSize(list->Cx, list->Cy);
    for (int y = 0; y < list->Cy; ++y)
      std::copy_n(image.ScanLine(y) + x, list->Cx, one.ScanLine(y));
    one.SetDrawMode(dmBlend);
    list->Images.push_back(std::move(one));
  }
  return first;
}

// The mask bitmap is not used; only bitmaps that BitmapTarget resolves can be added.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP) {
  TBitmap32* b = BitmapTarget(image);
  return b ? ImageList_AddBitmap32(list, *b) : -1;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  if (!list) return FALSE;
  // Index -1 removes every image; later images move down one index after a single removal.
  if (index == -1) {
    list->Images.clear();
    return TRUE;
  }
  if (index < 0 || index >= int(list->Images.size())) return FALSE;
  list->Images.erase(list->Images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list) { return list ? int(list->Images.size()) : 0; }

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  if (!list) return FALSE;
  if (cx) *cx = list->Cx;
  if (cy) *cy = list->Cy;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT) {
  if (!list || index < 0 || index >= int(list->Images.size())) return FALSE;
  DcTargetInfo t = DcTarget(dc);
  if (!t.Bitmap) return FALSE;
  const TBitmap32& img = list->Images[std::size_t(index)];
  TRect dst{t.Origin.X + x, t.Origin.Y + y, t.Origin.X + x + list->Cx, t.Origin.Y + y + list->Cy};
  // Drawn once per clip rectangle, each part translated back into image coordinates so only its
  // visible pieces are blended.
  for (const TRect& clip : t.ClipRects) {
    TRect part{std::max(dst.Left, clip.Left), std::max(dst.Top, clip.Top), std::min(dst.Right, clip.Right),
               std::min(dst.Bottom, clip.Bottom)};
    if (part.Right <= part.Left || part.Bottom <= part.Top) continue;
    TRect src{part.Left - dst.Left, part.Top - dst.Top, part.Right - dst.Left, part.Bottom - dst.Top};
    img.DrawTo(*t.Bitmap, part.Left, part.Top, src);
  }
  // Called after blending so the DC's owner learns its bitmap changed.
  DcChanged(dc);
  return TRUE;
}
