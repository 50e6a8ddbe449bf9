// Tab controls on the window system's "SysTabControl32": TCustomTabControl (tab position, rows,
// sizes, styles, the change request and change events) and the page control, whose pages
// (TTabSheet) are child windows filling the display area, one shown at a time; pages whose tab is
// hidden keep their place but have no tab. Ctrl+Tab and Ctrl+Shift+Tab step through the pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/ImgList.h"
#include "win/TabCtrl.h"

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
extern const TEnumInfo TTabPositionInfo;
extern const TEnumInfo TTabStyleInfo;

class TCustomTabControl;
class TTabSheet;
class TPageControl;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent = std::function<void(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;
using TTabGetImageEvent = std::function<void(TObject* Sender, int TabIndex, int& ImageIndex)>;

class TCustomTabControl : public TWinControl {
  KX_CLASS(TCustomTabControl)
 public:
  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override;

  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int Value);
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  bool RaggedRight() const { return FRaggedRight; }
  void SetRaggedRight(bool Value);
  bool ScrollOpposite() const { return FScrollOpposite; }
  void SetScrollOpposite(bool Value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);

  // The selected tab (-1: none).
  int TabIndex();
  void SetTabIndex(int Value);
  int TabCount();
  int RowCount();
  // The tab under a client point, or -1.
  int IndexOfTabAt(int X, int Y);
  TRect TabRect(int Index);
  // The area the pages fill, in client coordinates.
  TRect DisplayRect();

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;
  TTabGetImageEvent OnGetImageIndex;

 protected:
  // Raises OnChanging; false keeps the current tab.
  virtual bool CanChange();
  virtual void Change();
  // The captions of the tabs, in order (the page control's: its pages with a visible tab).
  virtual std::vector<std::string> TabCaptions() { return {}; }
  virtual int GetImageIndex(int TabIndex);
  // Sends the tab items, the item size, the font and the images to the window again.
  void UpdateTabs();
  void SetItemSize(int W, int H);

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void AdjustClientRect(TRect& Rect) override;
  void WndProc(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void WMMouse(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void RecreateStyle();
  TTabPosition FTabPosition = tpTop;
  bool FMultiLine = false;
  int FTabHeight = 0;
  int FTabWidth = 0;
  bool FHotTrack = false;
  bool FOwnerDraw = false;
  bool FRaggedRight = false;
  bool FScrollOpposite = false;
  TTabStyle FStyle = tsTabs;
  TCustomImageList* FImages = nullptr;
  HFONT FFontHandle = nullptr;
  int FPendingIndex = -1;  // the selection to apply once the window exists
};

class TTabSheet : public TWinControl {
  KX_CLASS(TTabSheet)
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* Value);
  // Position among the page control's pages (-1 outside one).
  int PageIndex() const;
  void SetPageIndex(int Value);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  // Position among the visible tabs (-1 without a tab).
  int TabIndex() const;
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool Value) { FHighlighted = Value; }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  void CMTextChanged(TMessage& Message) override;
  void SetParent(TWinControl* AParent) override;

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  int FImageIndex = 0;
  bool FHighlighted = false;
};

class TPageControl : public TCustomTabControl {
  KX_CLASS(TPageControl)
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return int(FPages.size()); }
  TTabSheet* Pages(int Index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  // Shows Page (one of the control's pages, or nil) without asking anybody.
  void SetActivePage(TTabSheet* Page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int Value);
  // The next page after CurPage with a visible tab (when CheckTabVisible), wrapping; nil when
  // there is none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  // Moves to that page the way a click would: CanChange first, then Change.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

 protected:
  std::vector<std::string> TabCaptions() override;
  int GetImageIndex(int TabIndex) override;
  void Change() override;
  void CMDialogKey(TMessage& Message) override;
  void CreateWnd() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void PagesChanged();
  TTabSheet* PageOfTab(int TabIndex) const;
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};
