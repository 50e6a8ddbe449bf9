// The HTML part of the "Rich text and drops" page: HTML labels with font styles, colours and sizes, links (one shown
// hovered), superscript and subscript, rules, a disabled label and an auto-sized one on a
// rounded background.
#include <string>

#include "PageRich.h"
#include "GalleryStates.h"
#include "uKxSkinHtmlLabel.h"

namespace {

// These globals let the shot lambdas reach controls that Build creates later. They stay null until
// Build runs, which is why both Prepare lambdas return early on null.
TKxSkinHtmlLabel* gHoverLink = nullptr;
TKxSkinHtmlLabel* gLinks = nullptr;
TKxSkinLabel* gClicked = nullptr;

// Creates a label owned and parented by form, with font size 10, placed relative to area. Only
// when w > 0 is auto-size turned off and the size fixed to w x h. The caption is set last, after
// the size.
TKxSkinHtmlLabel* Html(TWinControl* form, const TRect& area, int x, int y, const std::string& markup, int w = 0,
                       int h = 0) {
  auto* l = new TKxSkinHtmlLabel(form);
  l->SetParent(form);
  l->Font()->SetSize(10);
  l->SetLeft(area.Left + x);
  l->SetTop(area.Top + y);
  if (w > 0) {
    l->SetAutoSize(false);
    l->SetBounds(area.Left + x, area.Top + y, w, h);
  }
  l->SetCaption(markup);
  return l;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  GalleryHeading(form, area.Left + 16, area.Top + 12, "Styles and fonts");
  Html(form, area, 16, 36, "<B>Bold</B>, <I>italic</I>, <U>underlined</U>, <S>struck out</S> and <B><I>both</I></B>");
  Html(form, area, 16, 60,
       "<FONT COLOR=clRed>Red</FONT>, <FONT COLOR=#008000>green</FONT>, "
       "<FONT COLOR='$00C08000'>teal</FONT> and <FONT COLOR=clPurple><B>purple bold</B></FONT>");
  // The fixed 420x40 box gives room to the larger FONT SIZE runs.
  Html(form, area, 16, 84, "<FONT SIZE=1>small</FONT> normal <FONT SIZE=3>larger</FONT> <FONT SIZE=4>double</FONT>",
       420, 40);
  Html(form, area, 16, 128, "Entities: &lt;b&gt; &amp; &quot;quotes&quot; &copy; &reg; &trade; &euro;");
  Html(form, area, 16, 152, "UTF-8: <B>\xe4\xb8\xad\xe6\x96\x87</B> caf\xc3\xa9 \xe2\x86\x92 na\xc3\xafve");

  GalleryHeading(form, area.Left + 16, area.Top + 186, "Sub- and superscript");
  Html(form, area, 16, 210, "H<SUB>2</SUB>O and CO<SUB>2</SUB>", 200, 24);
  Html(form, area, 16, 240, "E = mc<SUP>2</SUP>, x<SUP>n</SUP> + y<SUP>n</SUP>", 200, 24);

  GalleryHeading(form, area.Left + 16, area.Top + 276, "Rules");
  // The 260x70 box holds the three text lines and the two rules between them.
  Html(form, area, 16, 300, "Above a thin rule<HR>between rules<HR SIZE=3>below a thick one", 260, 70);

  GalleryHeading(form, area.Left + 460, area.Top + 12, "Links");
  auto* links = gLinks = Html(form, area, 460, 36,
                     "Read <A HREF='intro'>the introduction</A><BR>or jump to "
                     "<A HREF='faq'><B>the questions</B></A>");
  gHoverLink = Html(form, area, 460, 80, "Hovered: <A HREF='hover'>this link</A>");
  // A distinct hot colour lets the hovered state in the shot be told apart from the link's normal
  // colour.
  gHoverLink->SetHyperLinkFontHotColor(clFuchsia);
  gClicked = Place<TKxSkinLabel>(form, area, 460, 104, 0, 0, "Click a link");
  // The lambda captures nothing and writes through gClicked, so one handler serves both link
  // labels.
  const auto report = [](TObject*, const std::string& link) { gClicked->SetCaption("Clicked: " + link); };
  links->OnHyperLinkClick = report;
  gHoverLink->OnHyperLinkClick = report;

  GalleryHeading(form, area.Left + 460, area.Top + 140, "Disabled");
  auto* off = Html(form, area, 460, 164,
                   "<FONT COLOR=clRed>Colour</FONT> and <A HREF='x'>link</A> markup<BR>are off when disabled");
  off->SetEnabled(false);

  GalleryHeading(form, area.Left + 460, area.Top + 220, "Auto-sized on a background");
  auto* sized = Html(form, area, 460, 244, "Auto size: <B>abc</B><BR>abcdef <FONT COLOR=clYellow>ghi</FONT>");
  sized->SetColor(0x905020);
  sized->SetAlpha(220);
  sized->Font()->SetColor(clWhite);
  (void)g;
}

// Each shot has a Prepare that drives the headless host into a state and an Undo that leaves it as
// the next shot expects.
std::vector<TGalleryShot> Shots() {
  TGalleryShot hover;
  hover.File = "rich-html-hover.png";
  hover.Prepare = [](TGallery&, kxhost::THeadlessHost& h) {
    if (!gHoverLink) return;
    // A point 12 pixels inside the right edge at mid-height should fall on "this link", which ends
    // the single line.
    const TPoint p = gHoverLink->ClientToScreen(Point(gHoverLink->Width() - 12, gHoverLink->Height() / 2));
    h.MouseMove(p.X, p.Y);
    h.Wait(100);
  };
  hover.Undo = [](TGallery&, kxhost::THeadlessHost& h) {
    // Moving to (2, 2) takes the pointer off the link, so the hover state does not carry into
    // later shots.
    h.MouseMove(2, 2);
    h.Wait(100);
  };
  TGalleryShot clicked;
  clicked.File = "rich-html-clicked.png";
  clicked.Prepare = [](TGallery&, kxhost::THeadlessHost& h) {
    if (!gLinks) return;
    // "the questions" ends the second line.
    const TPoint p = gLinks->ClientToScreen(Point(gLinks->Width() - 10, gLinks->Height() * 3 / 4));
    h.Click(p.X, p.Y);
    h.Wait(100);
  };
  clicked.Undo = [](TGallery&, kxhost::THeadlessHost& h) {
    h.MouseMove(2, 2);
    // The caption is reset through the host so later shots show the label as not yet clicked.
    h.Call([] { gClicked->SetCaption("Click a link"); });
    h.Wait(100);
  };
  return {hover, clicked};
}


}  // namespace

// These wrappers expose the file-local Build and Shots to PageRich.cpp through the declarations in
// PageRich.h.
void BuildRichHtml(TGallery& g, TWinControl* form, const TRect& area) { Build(g, form, area); }
std::vector<TGalleryShot> RichHtmlShots() { return Shots(); }
