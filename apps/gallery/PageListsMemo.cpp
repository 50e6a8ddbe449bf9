// The memo part of the "Lists" page: the skinned memo in its border panel with auto-hiding skinned
// bars, holding a long mixed Latin and Chinese text.
#include <string>

#include "PageLists.h"
#include "GalleryStates.h"
#include "uKxSkinMemo.h"
#include "win/Edit.h"

namespace {

// Builds 120 numbered lines joined by CR LF, with no break after the last one. Line i takes Latin
// sentence i % 4 and Chinese sentence (i / 2) % 4, so each Chinese sentence is on two lines in a
// row. For example, i = 5 gives "6. ", Latin sentence 1 and Chinese sentence 2.
std::string LongText() {
  static const char* const kLatin[] = {"The quick brown fox jumps over the lazy dog.",
                                       "Skinned controls paint over their parent's pixels.",
                                       "Scroll bars follow the memo line by line.",
                                       "Undo, cut, copy and paste work as usual."};
  static const char* const kChinese[] = {"\xE6\x95\x8F\xE6\x8D\xB7\xE7\x9A\x84\xE6\xA3\x95\xE8\x89\xB2\xE7\x8B\x90"
                                         "\xE7\x8B\xB8\xE8\xB7\xB3\xE8\xBF\x87\xE4\xBA\x86\xE6\x87\x92\xE7\x8B\x97\xE3\x80\x82",
                                         "\xE7\x9A\xAE\xE8\x82\xA4\xE6\x8E\xA7\xE4\xBB\xB6\xE7\xBB\x98\xE5\x88\xB6\xE5\x9C\xA8"
                                         "\xE7\x88\xB6\xE7\xAA\x97\xE5\x8F\xA3\xE4\xB8\x8A\xE3\x80\x82",
                                         "\xE6\xBB\x9A\xE5\x8A\xA8\xE6\x9D\xA1\xE8\xB7\x9F\xE9\x9A\x8F\xE6\x96\x87\xE6\x9C\xAC"
                                         "\xE3\x80\x82",
                                         "\xE4\xB8\xAD\xE6\x96\x87\xE8\xBE\x93\xE5\x85\xA5\xE6\xB3\x95\xE4\xB9\x9F\xE5\x8F\xAF"
                                         "\xE4\xBB\xA5\xE3\x80\x82"};
  std::string t;
  for (int i = 0; i < 120; ++i) {
    // The break goes before every line except the first, so only separators are added.
    if (i) t += "\r\n";
    t += std::to_string(i + 1) + ". " + kLatin[i % 4] + " " + kChinese[(i / 2) % 4];
  }
  return t;
}

void Build(TGallery& g, TWinControl* form, const TRect& area) {
  GalleryHeading(form, area.Left + 12, area.Top + 8, "Memo: Latin and Chinese");
  auto* ex = Place<TKxSkinMemoEx>(form, area, 12, 32, 236, 212);
  ex->Memo()->SetScrollBars(ssVertical);  // wrapped at the memo's width: the Chinese shows
  ex->Memo()->SetWordWrap(true);
  ex->Memo()->SetText(LongText());
  ex->Memo()->Font()->SetSize(9);
  // EM_LINESCROLL moves the view 60 lines down. EM_SETSEL then puts the caret at the start without
  // scrolling the view back.
  SendMessage(ex->Memo()->Handle(), EM_LINESCROLL, 0, 60);
  SendMessage(ex->Memo()->Handle(), EM_SETSEL, 0, 0);
  (void)g;
}


}  // namespace

void BuildListsMemo(TGallery& g, TWinControl* form, const TRect& area) { Build(g, form, area); }
