// Common helpers of the skinning system.
//
// Sections:
//   - Images: the nine-block painter, resizing, transforming, cutting skin images and PNG images
//     into strips, three-slices and nine blocks and re-assembling them, conversions.
//   - Text glow, parent background and display helpers: glow behind text, box blur, colour
//     blending and gradients, text measuring, the capture of a parent's background, rounded
//     shapes, display scale, monitor work areas, colour, string, file and rectangle helpers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Bitmap32.h"
#include "gfx/PngImage.h"
#include "gfx/Types.h"
#include "uKxGR32Lib.h"
#include "uKxSkinIntf.h"
#include "win/Windows.h"

class TCanvas;
class TControl;
class TWinControl;
class TFont;
class TBitmap;
class TStrings;
class TCustomImageList;

// =====================================================================================
// Images
// =====================================================================================

// ---- Nine-block painter, resizing, transforming ----

// Paints Src over the whole of Dst in nine blocks. CapInsets (L, T, R, B) marks the stretchable
// centre in Src coordinates; corners keep their size, the centre and the left and right edges are
// stretched, the top and bottom edges are stretched when AllStretch, else tiled (cut, never
// squeezed). With AllStretch Src is copied opaquely (its draw mode is restored afterwards);
// otherwise each block is drawn with Src's own draw mode. Insets are clamped into Src.
void DrawBitmapCapInsets(TBitmap32* Src, TBitmap32* Dst, const TRect& CapInsets, bool AllStretch);

// A new W x H image with Img's drawing properties holding Img nine-block stretched (all
// stretched); nil for a nil Img.
std::unique_ptr<TKxSkinImage> ResizeImg(TBitmap32* Img, int W, int H);

// Applies the transformation with Src copied opaquely (its draw mode is restored afterwards).
void TransformImage(TBitmap32* Dst, TBitmap32* Src, const TAffineTransformation& Transformation);

// ---- Cutting and re-assembling skin images ----

// Copies the Dst-sized block of Src at (max(X, 0), max(Y, 0)) into Dst; when the block runs past
// Src, Dst is cleared to 0 first and only the overlapping part is copied.
void CropBitmap32(const TBitmap32* Src, TBitmap32* Dst, int X, int Y);

// N parts side by side, each Round(W / N) wide (half to even) and full height; part i is cropped
// at x = i * width. A nil Img or N <= 0 gives an empty array. Parts take Img's drawing properties.
void SpliteImg(const TBitmap32* Img, int N, TDynKxSkinImage& Parts);
// N parts stacked, each H div N high; part i cropped at y = i * height.
void SpliteVertImg(const TBitmap32* Img, int N, TDynKxSkinImage& Parts);
// Three parts CapW, W - 2 CapW and CapW wide; SpliteImg (Img, 3) when CapW <= 0 or
// CapW >= W div 3.
void SpliteHorz3Img(const TBitmap32* Img, int CapW, TDynKxSkinImage& Parts);
// Nine blocks of (W div 3) x (H div 3); Blocks[i][j] holds column i, row j.
void SpliteImgTo9Block(const TBitmap32* Img, TImgArray9Block& Blocks);
// The W x H block at the left edge, vertically centred ((ImgH - H) div 2); a full copy of Img
// when H <= 0, W <= 0, or the block does not fit. Nil for a nil Img.
std::unique_ptr<TKxSkinImage> SpliteImgCenterPart(const TBitmap32* Img, int H, int W);
// Three-slice vertical resize to Img.Width x H (ends kept, middle stretched); H <= 0 gives an
// image of Img's width and height 0. Nil for a nil Img.
std::unique_ptr<TKxSkinImage> ResizeVertImg(const TBitmap32* Img, int H);
// Three-slice horizontal resize to W x Img.Height with caps of CapW (0: equal thirds).
std::unique_ptr<TKxSkinImage> ResizeHorzImg(const TBitmap32* Img, int W, int CapW);

// ---- Cutting and re-assembling PNG images ----
// PNG parts keep the source's colour type, bit depth, palette and transparency.

// Copies the W x H block at (X, Y) of Src into a new Dst. Throws std::out_of_range
// ("Invalid position/size") when the block does not lie inside Src (negative positions and sizes
// included); a nil Src does nothing.
void CropPNG(const TPngImage* Src, int X, int Y, std::unique_ptr<TPngImage>& Dst, int H, int W);
// CropPNG of the block of Dst's size at (X, 0) / (X, Y), into Dst.
void CopyPng(const TPngImage* Src, TPngImage* Dst, int X);
void CopyPng(const TPngImage* Src, TPngImage* Dst, int X, int Y);

// N parts of PngW div N, full height.
void SplitePng(const TPngImage* Png, int N, TPngArray& Parts);
// Nine blocks; Blocks[r][c] holds row r, column c; the last row and column take the remainder.
void SplitePngTo9Block(const TPngImage* Png, TPngArray9Block& Blocks);
// Three stacked / side-by-side parts, the last one taking the remainder.
void SplitePngTo3vertBlock(const TPngImage* Png, TPngArray3Block& Blocks);
void SplitePngTo3horzBlock(const TPngImage* Png, TPngArray3Block& Blocks);
// Caps of CapW and a middle of PngW - 2 CapW; the equal split when CapW <= 0 or CapW >= PngW div 3.
void SplitePngTo3horzBlock(const TPngImage* Png, int CapW, TPngArray3Block& Blocks);

// PNG resizers: the end parts (or corners and edges) are placed at the edges of the new size and
// the middle parts repeated, wrapping around the part. Nil for a nil or empty Png or a size <= 0.
std::unique_ptr<TPngImage> ResizeVertPng(const TPngImage* Png, int H);             // thirds
std::unique_ptr<TPngImage> ResizeHorzPng(const TPngImage* Png, int W, int CapW);   // as SplitePngTo3horzBlock
std::unique_ptr<TPngImage> ResizePng(const TPngImage* Png, int W, int H);          // as SplitePngTo9Block
// Insets (L, T, R, B) mark the repeated centre in Png coordinates (as for DrawBitmapCapInsets);
// Parts receives the nine blocks cut at the insets ([row][column]).
std::unique_ptr<TPngImage> ResizePng(const TPngImage* Png, int W, int H, const TRect& Insets,
                                     TPngArray9Block& Parts);

// Renders Png over the whole of Bmp by its nine-block split (corners kept, edges and centre
// stretched; blocks with alpha blended).
void ExtendPicture(const TPngImage* Png, TBitmap32* Bmp);

// Converts each PNG to a new bitmap (nil stays nil). The 3 x 3 form sets blend mode on the
// bitmaps whose PNG has alpha when SetBlend.
void Pngs2Bmps(const TPngArray& Pngs, TBmp32Array& Bmps);
void Pngs2Bmps(const TPngArray9Block& Png9, TBmp32Array9Block& Bmp9, bool SetBlend);

// ---- Misc ----

// Sets the size to 0 x 0.
void ClearBmp32(TBitmap32* Bmp);
// JPEG of the bitmap's colour channels (alpha dropped).
std::vector<std::uint8_t> Bmp32ToJpg(const TBitmap32* Bmp);
void Bmp32ToJpg(const TBitmap32* Bmp, const std::string& FileName);
// When FileName exists and loads: cover-scales it (linear) into W x H, saves it as FileName
// followed by "<W>x<H>.jpg" and returns that name; otherwise returns an empty string.
std::string ResizeJpgImage(const std::string& FileName, int W, int H);

// 16.16 fixed-point coordinates.
using TKxFixed = std::int32_t;
struct TKxFixedPoint {
  TKxFixed X = 0;
  TKxFixed Y = 0;
  friend bool operator==(const TKxFixedPoint&, const TKxFixedPoint&) = default;
};

TFloatRect RectToFloatRect(const TRect& R);
// Each side rounded (half to even).
TRect FloatRectToRect(const TFloatRect& R);
// The four corners in 16.16 fixed point, clockwise from the top-left.
std::array<TKxFixedPoint, 4> RectToFixedPoint(const TRect& R);

// =====================================================================================
// Text glow, parent background and display helpers
// =====================================================================================
// Free functions without state; images they return belong to the caller. Nil controls, nil
// device contexts and empty texts make them return without effect.

// ---- Glow text, blur, blending, gradients, text measuring ----

// Paints a glow where Text will stand in Rect (laid out with Format, DT_ flags, in the canvas
// font); the text itself is not drawn. Reserved and Reserved2 have no effect. Nothing happens for
// a text of blanks only or a rectangle of negative width or height. The canvas pixels under Rect
// are pulled towards GlowColor 2 * Radius times by a blurred mask of the text; Radius 0 writes the
// pixels back unchanged.
void DrawEffectText(TCanvas* Canvas, const TRect& Rect, const std::string& Text, UINT Format, int Reserved,
                    TColor GlowColor, int Radius, bool Reserved2);
// Box blur of the colour channels (the alpha bytes are left alone): every row Passes times, then
// every column Passes + 1 times, with a window of 2 * Radius + 1 pixels whose edge pixels repeat
// beyond the border (sum div window); finally every pixel becomes grey ((R + G + B) div 3).
// Nothing happens for an empty bitmap or Radius <= 0.
void KxBoxBlur(TBitmap32* Bitmap, int Radius, int Passes);
// Lays Color over Rect of DC with constant opacity Alpha (0..255).
void ColorBlend(HDC DC, const TRect& Rect, TColor Color, int Alpha);
// A two-colour linear gradient drawn at Rect's top-left: columns when Horizontal, else rows. With
// n columns (rows), step = Round(2^24 / n), column i gets per channel
// Start + floor(step * i * (End - Start) / 2^24) (the end colour itself is never reached). A zero
// width (height) counts as one pixel; system colours are resolved.
void FillGradient(TCanvas* Canvas, TColor StartColor, TColor EndColor, bool Horizontal, const TRect& Rect);
// Size of Text measured with DrawText and DT_CALCRECT from an empty rectangle (no word breaks,
// line feeds respected); 0 for a nil DC.
int CalcTextWidthW(HDC DC, const std::string& Text);
int CalcTextHeightW(HDC DC, const std::string& Text);

// ---- Parent background ----

// Where a parent keeps a picture of its own background: the form, skinned-control and page-control
// units register a source each. Given the parent, a source answers its cached picture (owned by
// the parent) and the offset of the parent's client origin inside it, or false. A skinned form's
// offset is (FramWidth, 0), with the title height as Y for the picture style, and (0, 0) when its
// border style is none; skinned controls and pages answer (0, 0).
enum TKxParentPictureSource { ppsSkinForm, ppsSkinControl, ppsPageControl };
struct TKxParentPicture {
  TBitmap32* Picture = nullptr;
  TPoint ClientOffset{};
};
using TKxParentPictureFunc = std::function<bool(TWinControl* Parent, TKxParentPicture& Out)>;
// Returns an id for UnregisterParentPictureSource.
int RegisterParentPictureSource(TKxParentPictureSource Kind, TKxParentPictureFunc Func);
void UnregisterParentPictureSource(int Id);

// Fills Bmp with what Control's parent shows under Rect (parent client coordinates, normally the
// control's bounds). Without a parent: opaque white. Otherwise the parent's background picture
// (not while designing), Rect moved by the picture's client offset, drawn into Bmp's clip
// rectangle (stretched when the sizes differ); without one the parent is rendered: its background
// and window, then its visible windowless children before Control that overlap Control, with
// Rect's top-left at the bitmap's origin (both ways give the same pixels for the same Rect). The
// paint-copy state marks are cleared afterwards, also when a paint throws; a parent already
// painting a copy is not asked to paint again.
void GetParentImage(TControl* Control, TBitmap32* Bmp, const TRect& Rect);
// The same onto a canvas (the canvas origin standing for Rect's top-left): only the skinned form's
// picture is used, drawn into (0, 0, Rect width, Rect height) within the canvas clip; without a
// parent that rectangle is filled white.
void GetParentImage(TControl* Control, TCanvas* Canvas, const TRect& Rect);
// Always renders the parent onto the canvas; a nil control or one without parent fills the
// canvas clip rectangle white.
void GetParentImageEx(TControl* Control, TCanvas* Canvas);
void DrawParentImage(TControl* Control, TBitmap32* Bmp, const TRect& Rect);
void DrawParentImage(TControl* Control, TCanvas* Canvas, const TRect& Rect);
// Paints the windowless children of WinControl into DC shifted by Offset: each visible (or
// designed), at least 1 x 1, not being destroyed and overlapping DC's visible area is rendered in
// an off-screen bitmap of WinControl's size over its parent background, then copied to DC at
// (Left + Offset.X, Top + Offset.Y), unless its top-left off-screen pixel is pure magenta.
// Reserved and Reserved2 have no effect.
void PaintControls(HDC DC, TWinControl* WinControl, bool Reserved, int Reserved2, TPoint Offset);
// A new 32-bit bitmap holding the canvas pixels under Rect (nil for a nil canvas).
std::unique_ptr<TBitmap> CopyCanvasRegionToBitmap(TCanvas* Canvas, const TRect& Rect);

// ---- Shapes ----

// Fills the rounded rectangle Rect with Color, anti-aliased, over the canvas pixels.
void DrawRoundRectangle(TCanvas* Canvas, const TRect& Rect, TColor Color, int Radius);
// The closed outline of four quarter arcs, each in a square of Diameter div 2 at a corner of Rect
// (top-left from 180 degrees, top-right from 270, bottom-right from 0, bottom-left from 90).
TArrayOfFloatPoint CreateRoundRectangle(const TRect& Rect, int Diameter);
// Draws Image fitted into Rect (whole when it fits, else scaled down along its longer side;
// centred horizontally, resting on the bottom) over BackColor, clipped anti-aliased to the circle
// inscribed in Rect. Nothing for a nil DC.
void DrawImageInCircle(HDC DC, const TRect& Rect, const TBitmap32* Image, TColor BackColor);

// ---- Display scale ----
// High-DPI mode is off in this system: every scaling function returns its input.

bool AppIsHighDPIMode();
double GetDPIScaleValue(TControl* Control);
bool AppInHighDPIMode();
int GetDPIScaledPixels(TControl* Control, int N);
TPoint GetDPIScaledPixels(TControl* Control, TPoint P);
TRect GetDPIScaledPixels(TControl* Control, const TRect& R);
int GetDPIScaledFontSize(TControl* Control, int Size);
void SetDPIScaledFont(TControl* Control, TFont* Font);
void SetDPIScaledFont(TFont* Source, TFont* Dest);
// When the scale exceeds 1: image Index of the list scaled into Bmp, true; else false.
bool GetDPIScaledImageList(TControl* Control, TCustomImageList* ImageList, int Index, TBitmap32* Bmp);
bool GetDPIScaledImageList(TControl* Control, TCustomImageList* ImageList, int Index,
                           std::unique_ptr<TPngImage>& Png);

// ---- Windows ----

// The monitor nearest to Wnd (when there is more than one) or the screen: its work area when
// WorkArea, else its full area.
void GetMonitorWorkArea(HWND Wnd, bool WorkArea, TRect& Rect);
void BringToFrontEx(HWND Wnd);
// Walks Control and its descendants and returns the skinned controls among them (by class
// name) whose platform styling is switched off.
std::vector<TControl*> DisableVclStyles(TControl* Control);
// False: every window here runs on the one UI thread, so none can be hung while this code runs.
bool IsHungAppWindowNT(HWND Wnd);

// ---- Colours, strings and files ----

// $RRGGBB to $BBGGRR; a value above $FFFFFF has all four bytes reversed.
TColor WebColorToTColor(std::uint32_t C);
void TColor2RGB(TColor Color, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B);
// The whole file as UTF-8 (a byte-order mark is dropped); Exception "File does not exist: %s".
std::string ReadUTF8File(const std::string& FileName);
// Writes Text as UTF-8 lines.
void WriteUTF8File(const std::string& Text, const std::string& FileName);
// Appends the lines from the first line equal to StartMark to the first line after it equal to
// EndMark (both included; lines and marks compared trimmed) to Dest and returns true; false and
// Dest unchanged otherwise (also for a nil or empty Source).
bool ExtractBetweenStrings(const TStrings* Source, TStrings& Dest, const std::string& StartMark,
                           const std::string& EndMark, bool CaseSensitive);
// True when S, cut into pieces of 5 characters, consists of pieces that are integers (an
// optional sign and decimal digits); false for "".
bool IsIntString(const std::string& S);
// Base and Relative combined, "." and ".." resolved; "" when the result exceeds 260 characters.
std::string GetAbsolutePathEx(const std::string& Base, const std::string& Relative);
// The package's installation folder from the registry (current user, "Software\KxSkin", value
// "Path28") with a trailing path delimiter; "" when the key or a non-empty value is missing.
std::string GetKxSkinInstallPath();

// ---- Rectangles ----

TRect IntRect(const TFloatRect& R);  // each side rounded (half to even)
int GetRectWidth(const TRect& R);
int GetRectHeight(const TRect& R);
int RectWidth(const TRect& R);
int RectHeight(const TRect& R);
float RectWidth(const TFloatRect& R);
float RectHeight(const TFloatRect& R);
void IncRect(TRect& R, int DX, int DY);
TRect NullRect();
bool IsNullRect(const TRect& R);                  // width or height below 1
bool PointInRect(const TRect& R, TPoint P);       // borders inclusive on all four sides
bool RectInRect(const TRect& Inner, const TRect& Outer);  // both corners of Inner inside Outer

// ---- Image conversions ----

// A PNG of colour type 6 (RGB and alpha, 8 bits) holding Bmp's pixels and alpha bytes.
std::unique_ptr<TPngImage> ConvertBmpToPng(const TBitmap32* Bmp);
std::unique_ptr<TPngImage> ConvertBmpToPng(TBitmap* Bmp);
// Image Index of the list as a PNG (transparent where the list image is); nil for a bad index.
std::unique_ptr<TPngImage> GetPngFromImageList(TCustomImageList* ImageList, int Index);
// The images the shape helpers draw (DrawImageInCircle), made from a PNG (its alpha kept) or from
// a bitmap (a 24-bit one opaque); nil for nil or empty input.
std::unique_ptr<TBitmap32> PngToGPImage(const TPngImage* Png);
std::unique_ptr<TBitmap32> BitToGPImage(TBitmap* Bmp);
// Makes every pixel of the bitmap black with the given alpha.
void SetBitmapAlpha(TBitmap32* Bmp, std::uint8_t Alpha);
