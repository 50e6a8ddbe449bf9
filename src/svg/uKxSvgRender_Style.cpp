// Style sheets of the SVG engine: reading the CSS of style elements, matching selectors and writing
// the matching declarations into element attributes once, when a document is prepared.
#include "uKxSvgRender_Internal.h"
#include "uKxSvgRender_Util.h"

using namespace kxsvg;

std::string StripCssComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find("/*", pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, open - pos));
    std::size_t close = text.find("*/", open + 2);
    if (close == std::string_view::npos) break;  // an unterminated comment drops the rest
    pos = close + 2;
  }
  return out;
}

// Expects pos just past an opening brace, since depth starts at 1. Returns the text up to the
// matching closing brace and leaves pos after it, so nested braces such as those of keyframes stay
// inside the result. Without a match, the rest of the text is returned and pos is set to its end.
std::string ReadBraceBlock(std::string_view text, std::size_t& pos) {
  std::size_t start = pos;
  int depth = 1;
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}') {
      if (--depth == 0) {
        pos = i + 1;
        return std::string(text.substr(start, i - start));
      }
    }
  }
  pos = text.size();
  return std::string(text.substr(start));
}

// Splits at commas outside parentheses, so ":is(a, b), c" gives ":is(a, b)" and " c". Parts are
// not trimmed, and empty text yields one empty part. A stray ')' never drives depth below zero.
std::vector<std::string> SplitSelectorList(std::string_view text) {
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      if (depth > 0) --depth;
    } else if (ch == ',' && depth == 0) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// Fills sheet.Selectors and sheet.Blocks as parallel lists. Each selector of a comma list gets its
// own copy of the block, so "a, b {fill:red}" adds two entries. Parsing stops when no further '{'
// is found.
void ParseStyleSheet(std::string_view text, TSvgStyleSheet& sheet) {
  std::size_t pos = 0, n = text.size();
  while (pos < n) {
    while (pos < n && IsBlankChar(text[pos])) ++pos;
    if (pos >= n) break;
    // The keyword runs to the first blank and is lowered; the name runs to '{' or a blank.
    // "@keyframes spin {...}" stores the whole inner block under "spin", and any keyword
    // containing "keyframes" counts. Blocks of other at-rules, nested rules included, are read and
    // dropped.
    if (text[pos] == '@') {
      std::size_t ks = pos;
      while (pos < n && !IsBlankChar(text[pos])) ++pos;
      std::string keyword = Lower(text.substr(ks, pos - ks));
      while (pos < n && IsBlankChar(text[pos])) ++pos;
      std::size_t ns = pos;
      while (pos < n && text[pos] != '{' && !IsBlankChar(text[pos])) ++pos;
      std::string name = TrimStr(text.substr(ns, pos - ns));
      std::size_t brace = text.find('{', pos);
      if (brace == std::string_view::npos) break;
      pos = brace + 1;
      std::string block = ReadBraceBlock(text, pos);
      if (keyword.find("keyframes") != std::string::npos && !name.empty()) sheet.Keyframes.Set(name, block);
      continue;
    }
    std::size_t brace = text.find('{', pos);
    if (brace == std::string_view::npos) break;
    std::string_view selectorText = Trim(text.substr(pos, brace - pos));
    pos = brace + 1;
    std::string block = ReadBraceBlock(text, pos);
    for (const std::string& part : SplitSelectorList(selectorText)) {
      std::string_view p = Trim(part);
      if (p.empty()) continue;
      sheet.Selectors.emplace_back(p);
      sheet.Blocks.push_back(block);
    }
  }
}

// The reference box comes from the root viewBox. Missing numbers stay 0, and a width or height
// that is missing or not positive becomes 100, so "0 0 50" gives a 50 by 100 box.
TSvgRefBox StyleReferenceBox(const TSvgNode& root) {
  TSvgRefBox box;
  const std::string* vb = root.Attrs.Find(TSvgAttr::ViewBox);
  if (!vb) return box;
  TNumScanner sc;
  InitNumScanner(sc, *vb);
  double v[4] = {0, 0, 0, 0};
  for (double& x : v)
    if (!ScanNumber(sc, x)) break;
  box.MinX = v[0];
  box.MinY = v[1];
  box.Width = v[2] > 0 ? v[2] : 100;
  box.Height = v[3] > 0 ? v[3] : 100;
  return box;
}

// Finds the first "name:" without regard to case and returns the trimmed text up to the next ';'
// or the end, so "Fill: red; stroke: blue" with "fill" gives "red". Offsets found in lowerBlock
// are used on block, which works because Lower keeps the length.
std::string FindDeclaration(std::string_view block, std::string_view name) {
  std::string lowerBlock = Lower(block);
  std::string key = Lower(name) + ":";
  std::size_t hit = lowerBlock.find(key);
  if (hit == std::string::npos) return std::string();
  std::size_t start = hit + key.size();
  std::size_t semi = block.find(';', start);
  std::size_t stop = semi == std::string_view::npos ? block.size() : semi;
  return TrimStr(block.substr(start, stop - start));
}

bool MatchCompoundSelector(std::string_view text, const TSvgNode& node) {
  if (text.empty()) return false;
  if (text == "*") return true;
  // Everything before the first '.', '#' or ':' is the type, which is lowered and compared with
  // node.Tag. An empty type matches any tag.
  std::size_t first = text.find_first_of(".#:");
  std::string type = Lower(Trim(text.substr(0, first == std::string_view::npos ? text.size() : first)));
  if (!type.empty() && type != node.Tag) return false;
  std::size_t pos = first;
  while (pos != std::string_view::npos && pos < text.size()) {
    char kind = text[pos];
    std::size_t next = text.find_first_of(".#:", pos + 1);
    std::string_view seg =
        text.substr(pos + 1, (next == std::string_view::npos ? text.size() : next) - pos - 1);
    if (kind == '.') {
      // Both sides are padded with spaces and lowered, so only whole space-separated words match:
      // class "a big" contains " big " but not " bi ".
      std::string needle(1, ' '), hay(1, ' ');
      needle.append(Lower(Trim(seg))).push_back(' ');
      hay.append(Lower(node.Attr(TSvgAttr::Class))).push_back(' ');
      if (hay.find(needle) == std::string::npos) return false;
    } else if (kind == '#') {
      if (!SameText(Trim(seg), node.Attr(TSvgAttr::Id))) return false;
    }
    // ':' starts a pseudo-class, which always matches.
    pos = next;
  }
  return true;
}

namespace {

// Nesting of :is()/:where() is followed this deep; deeper arguments do not match.
constexpr int kMaxSelectorNesting = 32;

// When ":is(" (checked first) or ":where(" occurs, open is the index of its '('. The node matches
// if any comma-separated argument matches, and text outside that argument is not tested. Each
// nesting level raises depth, and past kMaxSelectorNesting the match fails.
bool MatchSelectorAt(std::string_view selector, const TSvgNode& node, int depth) {
  std::string lower = Lower(selector);
  std::size_t hit = lower.find(":is(");
  std::size_t open = std::string::npos;
  if (hit != std::string::npos) {
    open = hit + 3;
  } else {
    hit = lower.find(":where(");
    if (hit != std::string::npos) open = hit + 6;
  }
  if (open != std::string::npos) {
    if (depth >= kMaxSelectorNesting) return false;
    int level = 1;
    std::size_t i = open + 1;
    for (; i < selector.size(); ++i) {
      if (selector[i] == '(') {
        ++level;
      } else if (selector[i] == ')') {
        if (--level == 0) break;
      }
    }
    std::string_view arg = selector.substr(open + 1, i - open - 1);
    for (const std::string& part : SplitSelectorList(arg))
      if (MatchSelectorAt(Trim(part), node, depth + 1)) return true;
    return false;
  }
  // Only the compound after the last blank is tested, so "g .a" and "g > .a" both test ".a"
  // against the node itself.
  std::string_view t = Trim(selector);
  std::size_t lastWs = std::string_view::npos;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (IsBlankChar(t[i])) lastWs = i;
  if (lastWs != std::string_view::npos) t = t.substr(lastWs + 1);
  return MatchCompoundSelector(t, node);
}

// These declarations never become attributes. Animation declarations reach BuildCssAnimations
// through ApplyRulesBelow instead.
bool IsSkippedDeclaration(std::string_view name) {
  return name.empty() || name == "animation" || StartsWith(name, "animation-") || name == "transform" ||
         name == "transform-origin" || name == "transform-box";
}

// Takes style elements at any depth below node, depth first, each preceded by a space so that
// neighbouring texts do not join. Blank style texts are skipped.
void CollectStyleText(const TSvgNode& node, std::string& out) {
  for (const auto& child : node.Children) {
    if (child->TagId == TSvgTag::Style && !Trim(child->Text).empty()) {
      out.push_back(' ');
      out += child->Text;
    }
    CollectStyleText(*child, out);
  }
}

// Styles the descendants of node, not node itself. Rules run in sheet order, so a later matching
// rule overwrites an attribute written by an earlier one.
void ApplyRulesBelow(TSvgNode& node, const TSvgStyleSheet& sheet, const TSvgRefBox& box) {
  for (std::size_t ci = 0; ci < node.Children.size(); ++ci) {
    TSvgNode& child = *node.Children[ci];
    // Animation and style elements get no declarations, and the recursion below never enters
    // animation elements.
    if (IsAnimationElement(child) || child.TagId == TSvgTag::Style) continue;
    for (std::size_t r = 0; r < sheet.Selectors.size(); ++r) {
      if (!MatchSelector(sheet.Selectors[r], child)) continue;
      const std::string& block = sheet.Blocks[r];
      ApplyDeclarations(child, block);
      if (!FindDeclaration(block, "animation").empty() || !FindDeclaration(block, "animation-name").empty())
        BuildCssAnimations(child, block, sheet.Keyframes, box);
    }
  }
  for (auto& child : node.Children)
    if (!IsAnimationElement(*child)) ApplyRulesBelow(*child, sheet, box);
}

}  // namespace

bool MatchSelector(std::string_view selector, const TSvgNode& node) { return MatchSelectorAt(selector, node, 0); }

// Splits at each ';' and each piece at its first colon, so "fill:url(#a:b)" keeps "url(#a:b)"
// whole. Names are lowered and pieces without a colon are ignored. An empty value removes the
// attribute, because Set drops it.
void ApplyDeclarations(TSvgNode& node, std::string_view block) {
  std::size_t pos = 0;
  // The condition admits the piece after the last ';'. The break on no further ';' ends the loop.
  while (pos <= block.size()) {
    std::size_t semi = block.find(';', pos);
    std::size_t stop = semi == std::string_view::npos ? block.size() : semi;
    std::string_view piece = block.substr(pos, stop - pos);
    std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      std::string name = Lower(Trim(piece.substr(0, colon)));
      if (!IsSkippedDeclaration(name)) node.Attrs.Set(name, Trim(piece.substr(colon + 1)));
    }
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
}

// Comments are stripped only after all style texts are joined, so one comment cannot span separate
// elements unnoticed by the parser. Returns early when there is no style text or no selector.
void ApplyStyleSheet(TSvgNode& root) {
  std::string text;
  CollectStyleText(root, text);
  if (Trim(text).empty()) return;
  std::string css = StripCssComments(text);
  TSvgRefBox box = StyleReferenceBox(root);
  TSvgStyleSheet sheet;
  ParseStyleSheet(css, sheet);
  if (sheet.Selectors.empty()) return;
  ApplyRulesBelow(root, sheet, box);
}
