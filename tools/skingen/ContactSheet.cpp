/*
 * Renders every image of a skin image list onto one PNG sheet so the artwork can be checked by
 * eye. RenderContactSheet first measures each row with FramedSize, using the frame layout that
 * LayoutOf finds in the skin catalogue, and sizes the sheet from the widest row. It then draws
 * each image three times, over a checkerboard, on white and on the title blue, with DrawFrames
 * putting kGap between the frames. A second section repeats a fixed set of images at 4x zoom. The
 * sheet height is estimated first, and the result is cropped to the rows actually drawn before it
 * is saved.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "SkinArt.h"
#include "gfx/Codecs.h"
#include "gfx/Color32.h"
#include "gfx/Text.h"
#include "uKxSkinImageList.h"

namespace {

constexpr int kGap = 4;        // space between frames, so a bleeding frame shows
constexpr int kPad = 6;        // padding inside a background panel
constexpr int kLabelW = 300;   // label column
constexpr TColor32 kTitleBlue = Color32(70, 196, 255);
constexpr TColor32 kSheetBg = Color32(225, 236, 242);

// Alternates grey and white 6 px squares counted from the rect's own corner, so each panel starts
// white at its top-left and transparent pixels show against both shades.
void Checker(TBitmap32& dst, const TRect& r) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      dst.SetPixelS(x, y, (((x - r.Left) / 6 + (y - r.Top) / 6) & 1) ? Color32(204, 204, 204) : Color32(255, 255, 255));
}

struct TLayout {
  int Frames = 1;
  bool Stacked = false;
};

// Linear search of the catalogue by resource name; a name that is not found gets the default
// layout of one unstacked frame, so the image is shown whole.
TLayout LayoutOf(const std::string& name) {
  for (const auto& e : skinart::Catalogue())
    if (e.ResID == name) return {e.Frames, e.Stacked};
  return {};
}

// Size of the frames laid out with gaps.
void FramedSize(const TBitmap32& img, const TLayout& l, int& w, int& h) {
  // Adds one kGap for each seam along the strip's axis; e.g. KxSkinButton, 340 wide with 5 frames
  // across, becomes 340 + 4 * 4 = 356.
  if (l.Stacked) {
    w = img.Width();
    h = img.Height() + (l.Frames - 1) * kGap;
  } else {
    w = img.Width() + (l.Frames - 1) * kGap;
    h = img.Height();
  }
}

void DrawFrames(TBitmap32& dst, int x, int y, const TBitmap32& img, const TLayout& l, int zoom = 1) {
  // Frame size is the strip divided by Frames in integer arithmetic; the step is the zoomed frame
  // plus kGap, so the gaps stay 4 px at any zoom.
  int fw = l.Stacked ? img.Width() : img.Width() / l.Frames;
  int fh = l.Stacked ? img.Height() / l.Frames : img.Height();
  for (int i = 0; i < l.Frames; ++i) {
    TRect src = l.Stacked ? Bounds(0, i * fh, fw, fh) : Bounds(i * fw, 0, fw, fh);
    int dx = x + (l.Stacked ? 0 : i * (fw * zoom + kGap));
    int dy = y + (l.Stacked ? i * (fh * zoom + kGap) : 0);
    // At zoom 1 each frame is copied 1:1; otherwise the source frame is stretched into a
    // destination rect zoom times larger.
    if (zoom == 1)
      dst.Draw(dx, dy, src, img);
    else
      dst.Draw(Bounds(dx, dy, fw * zoom, fh * zoom), src, img);
  }
}

}  // namespace

void RenderContactSheet(TKxSkinImageList& list, const std::string& pngFile) {
  TFontDesc font;
  font.Name = "DejaVu Sans";
  font.Size = 8;
  TFontDesc title = font;
  title.Size = 11;
  title.Bold = true;

  struct TRow {
    TKxSkinImage* Img;
    std::string Name;
    TLayout Layout;
    int W, H;
  };
  std::vector<TRow> rows;
  int panelW = 0;
  for (int i = 0; i < list.Bitmaps()->Count(); ++i) {
    TKxSkinBitmapItem* item = list.Bitmaps()->Items(i);
    TRow r{item->GetBitmap(), item->ResID(), LayoutOf(item->ResID()), 0, 0};
    FramedSize(*r.Img, r.Layout, r.W, r.H);
    // Every panel in every row uses this widest width plus padding on both sides, so the three
    // columns line up.
    panelW = std::max(panelW, r.W + 2 * kPad);
    rows.push_back(r);
  }
  // The zoomed examples.
  const char* zoomNames[] = {"KxSkinCheckBox", "KxSkinRadiobtn", "KxSkinBtn_close", "KxSkinSwitch_on", "KxSkinMsgIcon_Info",
                             "KxSkinTips_close", "KxSkinScrollbar_arrowup_normal", "KxSkinMenu_icon_check"};
  const int zoom = 4;

  // The label column, three panels with 8 px between them, and an 8 px right margin.
  int width = kLabelW + 3 * (panelW + 8) + 8;
  int height = 40;
  // Each row is at least 30 px high to fit the two text lines; a 17 px strip gives 17 + 12 = 29,
  // raised to 30, plus 4 px of spacing.
  for (const TRow& r : rows) height += std::max(r.H + 2 * kPad, 30) + 4;
  height += 40;
  std::vector<int> zoomH;
  for (const char* n : zoomNames) {
    int i = list.IndexOfResID(n);
    // Names missing from the list are skipped here and again in the drawing loop, so the estimate
    // and the drawn rows agree.
    if (i < 0) continue;
    TKxSkinImage* img = list.Bitmap(i);
    TLayout l = LayoutOf(n);
    int fh = l.Stacked ? img->Height() / l.Frames : img->Height();
    zoomH.push_back(fh * zoom + 2 * kPad + 22);
  }
  for (int h : zoomH) height += h + 6;

  TBitmap32 sheet(width, height);
  sheet.Clear(kSheetBg);
  DrawTextLine(sheet, title, 8, 8,
               "Default skin: " + std::to_string(rows.size()) + " images  (checkerboard | white | title blue, 1:1)",
               Color32(40, 48, 56));
  int y = 40;
  for (const TRow& r : rows) {
    int rowH = std::max(r.H + 2 * kPad, 30);
    char info[128];
    std::snprintf(info, sizeof info, "%d x %d, %d %s", r.Img->Width(), r.Img->Height(), r.Layout.Frames,
                  r.Layout.Frames == 1 ? "frame" : (r.Layout.Stacked ? "frames stacked" : "frames across"));
    DrawTextLine(sheet, font, 8, y + 2, r.Name, Color32(40, 48, 56));
    DrawTextLine(sheet, font, 8, y + 15, info, Color32(96, 108, 120));
    for (int p = 0; p < 3; ++p) {
      // Panel p sits after the label column, p panel widths along; p also picks the backdrop.
      TRect panel = Bounds(kLabelW + p * (panelW + 8), y, panelW, rowH);
      if (p == 0) Checker(sheet, panel);
      if (p == 1) sheet.FillRectS(panel, Color32(255, 255, 255));
      if (p == 2) sheet.FillRectS(panel, kTitleBlue);
      DrawFrames(sheet, panel.Left + kPad, panel.Top + kPad, *r.Img, r.Layout);
    }
    y += rowH + 4;
  }
  y += 8;
  DrawTextLine(sheet, title, 8, y, "4x zoom (checkerboard and title blue)", Color32(40, 48, 56));
  y += 32;
  for (const char* n : zoomNames) {
    int i = list.IndexOfResID(n);
    if (i < 0) continue;
    TKxSkinImage* img = list.Bitmap(i);
    TLayout l = LayoutOf(n);
    int fw = l.Stacked ? img->Width() : img->Width() / l.Frames;
    int fh = l.Stacked ? img->Height() / l.Frames : img->Height();
    // The zoomed extent along the strip is the frame count times the zoomed frame plus a gap,
    // minus the trailing gap.
    int w = l.Stacked ? fw * zoom : l.Frames * (fw * zoom + kGap) - kGap;
    int h = l.Stacked ? l.Frames * (fh * zoom + kGap) - kGap : fh * zoom;
    DrawTextLine(sheet, font, 8, y + 2, n, Color32(40, 48, 56));
    TRect a = Bounds(kLabelW, y, w + 2 * kPad, h + 2 * kPad);
    Checker(sheet, a);
    DrawFrames(sheet, a.Left + kPad, a.Top + kPad, *img, l, zoom);
    TRect b = Bounds(a.Right + 8, y, w + 2 * kPad, h + 2 * kPad);
    // The blue copy is drawn only when it fits inside the sheet width; a wide zoomed strip gets
    // only the checkerboard copy.
    if (b.Right <= width) {
      sheet.FillRectS(b, kTitleBlue);
      DrawFrames(sheet, b.Left + kPad, b.Top + kPad, *img, l, zoom);
    }
    y += h + 2 * kPad + 12;
  }
  // The height computed earlier is only an estimate; the output keeps at most y + 8 rows, copied
  // from the top of the sheet.
  TBitmap32 out(width, std::min(height, y + 8));
  out.Draw(0, 0, sheet);
  SavePNG(out, pngFile, false);
}
