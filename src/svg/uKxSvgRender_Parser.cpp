// The SVG engine's markup reader: one linear pass with a stack of open elements, no XML library.
#include <algorithm>

#include "uKxSvgRender_Internal.h"
#include "uKxSvgRender_Util.h"

using namespace kxsvg;

// Only these five named entities are replaced, and "&amp;" goes last so each is decoded once:
// "&amp;lt;" matches none of the first four and becomes "&lt;", not "<".
std::string DecodeEntities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string s = ReplaceAll(text, "&lt;", "<");
  s = ReplaceAll(s, "&gt;", ">");
  s = ReplaceAll(s, "&quot;", "\"");
  s = ReplaceAll(s, "&apos;", "'");
  s = ReplaceAll(s, "&amp;", "&");
  return s;
}

namespace {

// Removes everything up to and including the first ':'.
std::string_view StripPrefix(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

void ParseAttributes(std::string_view text, TSvgAttrList& attrs) {
  std::size_t i = 0, n = text.size();
  // Each attribute needs one '=', so counting them gives an upper bound for the reservation (an
  // '=' inside a value only over-counts).
  attrs.Reserve(attrs.Count() + std::size_t(std::count(text.begin(), text.end(), '=')));
  while (i < n) {
    while (i < n && IsBlankChar(text[i])) ++i;
    if (i >= n) break;
    if (text[i] == '/') {  // a stray slash where a name should start
      ++i;
      continue;
    }
    std::size_t nameStart = i;
    while (i < n && text[i] != '=' && !IsBlankChar(text[i]) && text[i] != '/') ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    while (i < n && IsBlankChar(text[i])) ++i;
    // A name with no '=' after it stores nothing.
    if (i < n && text[i] == '=') {
      ++i;
      while (i < n && IsBlankChar(text[i])) ++i;
      std::string_view value;
      // A quoted value runs to the next matching quote; with none, it takes the rest of the text,
      // so `a="1 2` gives "1 2".
      if (i < n && (text[i] == '"' || text[i] == '\'')) {
        char quote = text[i++];
        std::size_t close = text.find(quote, i);
        if (close == std::string_view::npos) close = n;
        value = text.substr(i, close - i);
        i = close < n ? close + 1 : n;
      } else {
        // An unquoted value stops at a blank or '/', so `w=5/` gives "5".
        std::size_t vs = i;
        while (i < n && !IsBlankChar(text[i]) && text[i] != '/') ++i;
        value = text.substr(vs, i - vs);
      }
      std::string_view local = StripPrefix(name);
      // "xlink:href" is stored as "href", and a name that ends in ':' is skipped; storing an empty
      // value removes any earlier entry of that name.
      if (local.empty()) continue;
      if (value.find('&') == std::string_view::npos)
        attrs.Set(local, value);
      else
        attrs.Set(local, DecodeEntities(value));
    } else if (i == nameStart) {
      ++i;  // always advance (cannot normally happen)
    }
  }
}

// Text between tags is ignored; only style elements keep their content.
std::unique_ptr<TSvgNode> ParseSvgTree(std::string_view text) {
  std::unique_ptr<TSvgNode> root;
  std::vector<TSvgNode*> stack;
  // Elements that are not kept (too deep, or after the root has been closed) are counted here so
  // that their end tags do not close kept elements; their content is dropped with them.
  int dropped = 0;
  std::size_t i = 0, n = text.size();
  while (i < n) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    // Comments, declarations and CDATA are all skipped to the next '>'.
    if (i + 1 < n && text[i + 1] == '!' && i + 3 < n) {
      std::size_t gt = text.find('>', i + 2);
      i = gt == std::string_view::npos ? n : gt + 1;
      continue;
    }
    if (i + 1 < n && text[i + 1] == '?') {
      std::size_t gt = text.find('>', i + 2);
      i = gt == std::string_view::npos ? n : gt + 1;
      continue;
    }
    // The end tag's name is not checked: it closes the innermost open element, or one dropped
    // element.
    if (i + 1 < n && text[i + 1] == '/') {
      std::size_t gt = text.find('>', i + 2);
      i = gt == std::string_view::npos ? n : gt + 1;
      if (dropped > 0)
        --dropped;
      else if (!stack.empty())
        stack.pop_back();
      continue;
    }
    // A start tag: its text runs to the next '>' (quotes are not honoured).
    std::size_t gt = text.find('>', i + 1);
    std::size_t end = gt == std::string_view::npos ? n : gt;
    std::string_view tag = text.substr(i + 1, end - i - 1);
    i = gt == std::string_view::npos ? n : gt + 1;
    bool selfClosing = false;
    if (!tag.empty() && tag.back() == '/') {
      selfClosing = true;
      tag.remove_suffix(1);
    }
    std::size_t nameEnd = 0;
    while (nameEnd < tag.size() && !IsBlankChar(tag[nameEnd])) ++nameEnd;
    std::string name = Lower(StripPrefix(tag.substr(0, nameEnd)));
    // Style content is taken raw up to the next "</" and that end tag is consumed here, so its
    // markup is never parsed and a style element is never pushed.
    bool isStyle = name == "style" && !selfClosing;
    std::string styleText;
    if (isStyle) {
      std::size_t close = text.find("</", i);
      std::size_t stop = close == std::string_view::npos ? n : close;
      styleText.assign(text.substr(i, stop - i));
      if (close == std::string_view::npos) {
        i = n;
      } else {
        std::size_t gt2 = text.find('>', close + 2);
        i = gt2 == std::string_view::npos ? n : gt2 + 1;
      }
    }
    // Once the root has closed, the stack is empty, so every later element is dropped.
    bool keep = dropped == 0 && (!root || !stack.empty()) && int(stack.size()) < kSvgMaxDepth;
    if (!keep) {
      // Self-closing and style elements have no end tag left to consume, so counting them would
      // swallow a kept element's end tag.
      if (!selfClosing && !isStyle) ++dropped;
      continue;
    }
    auto node = std::make_unique<TSvgNode>();
    node->SetTag(std::move(name));
    ParseAttributes(tag.substr(nameEnd), node->Attrs);
    if (isStyle) node->Text = std::move(styleText);
    TSvgNode* raw = node.get();
    if (!root) {
      root = std::move(node);
      if (!isStyle) stack.push_back(raw);  // a self-closing root is pushed as well
      continue;
    }
    // The keep test ensures the stack is not empty here.
    stack.back()->Children.push_back(std::move(node));
    if (!selfClosing && !isStyle) stack.push_back(raw);
  }
  // Null when the text holds no kept start tag.
  return root;
}

// Parses the whole document on every call, only to read the root's size.
bool GetSvgOriginalSize(const std::string& Svg, float& W, float& H) {
  std::unique_ptr<TSvgNode> root = ParseSvgTree(Svg);
  return SvgIntrinsicSize(root.get(), W, H);
}
