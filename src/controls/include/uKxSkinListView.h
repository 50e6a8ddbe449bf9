// The skinned list view: the platform list view without native scroll bars or non-client frame.
// Its column header window is subclassed and painted flat; its scrolling is mirrored into linked
// skinned scroll bars, differently for each view style, and moving a bar scrolls the list.
#pragma once

#include <functional>
#include <string>

#include "uKxSkinScrollBar.h"
#include "vcl/ComCtrls.h"

// Fits a header caption into Available pixels: unchanged when it fits, else characters (code
// points) are removed from its end until the rest followed by "..." fits, and "..." is appended.
// TextWidth measures a string; Shortened (optional) tells whether the caption was cut.
std::string KxFitHeaderCaption(const std::string& Caption, int Available,
                               const std::function<int(const std::string&)>& TextWidth, bool* Shortened = nullptr);

class TKxSkinCustomListView : public TCustomListView {
  KX_CLASS(TKxSkinCustomListView)
 public:
  explicit TKxSkinCustomListView(TComponent* AOwner);
  ~TKxSkinCustomListView() override;

  int HeaderHeight() const { return FHeaderHeight; }
  void SetHeaderHeight(int Value) { FHeaderHeight = Value; }  // shows at the next header layout
  TColor HeaderBgColor() const { return FHeaderBgColor; }
  void SetHeaderBgColor(TColor Value) { FHeaderBgColor = Value; }  // shows at the next header paint
  TColor HeaderPenColor() const { return FHeaderPenColor; }
  void SetHeaderPenColor(TColor Value) { FHeaderPenColor = Value; }
  BYTE Alpha() const { return FAlpha; }
  void SetAlpha(BYTE Value) { FAlpha = Value; }
  TKxSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TKxSkinScrollBar* Bar);
  TKxSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  void SetHScrollBar(TKxSkinScrollBar* Bar);
  // The subclassed header window, or null.
  HWND HeaderHandle() const { return FHeaderHandle; }

  // Mirrors the list's scroll state into the linked bars.
  void UpDateScrollBars();

  TNotifyEvent OnScrollBarChange;  // Sender = the moved bar

 protected:
  void CreateParams(TCreateParams& Params) override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;
  void CNNotify(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void ItemsChanged() override;
  virtual void HeaderWndProc(TMessage& Message);
  // Paints the whole header onto DC.
  void DrawHeader(HDC DC);
  // One column's section into Rect of the header.
  void DrawHeaderSection(HDC DC, const TRect& Rect, int Column);
  void ScrollBarChange(TObject* Sender);

 private:
  void HookHeader(HWND Header);
  void UnhookHeader();
  void LinkBar(TKxSkinScrollBar*& Field, TKxSkinScrollBar* Bar);
  int ItemHeight0();
  int ItemWidth0();

  HWND FHeaderHandle = nullptr;
  WNDPROC FHeaderInstance;
  WNDPROC FDefHeaderProc;
  int FHeaderHeight = 25;
  BYTE FAlpha = 192;
  TKxSkinScrollBar* FVScrollBar = nullptr;
  TKxSkinScrollBar* FHScrollBar = nullptr;
  bool FLockUpdate = false;
  int FOldVScrollBarPos = 0;
  int FOldHScrollBarPos = 0;
  bool FInCheckScrollBars = false;
  TColor FHeaderPenColor = TColor(16511464);  // $FBF1E8
  TColor FHeaderBgColor = TColor(16579836);   // $FCFCFC
  HFONT FHeaderFont = nullptr;
};

class TKxSkinListView : public TKxSkinCustomListView {
  KX_CLASS(TKxSkinListView)
 public:
  explicit TKxSkinListView(TComponent* AOwner) : TKxSkinCustomListView(AOwner) {}
};
