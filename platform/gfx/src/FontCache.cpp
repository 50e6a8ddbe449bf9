// Font cache: fontconfig lookup, FreeType faces per pixel size, HarfBuzz shaping fonts, glyph
// images and fallback faces for characters the chosen face lacks.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <sys/stat.h>

#include "FontInternal.h"

namespace kxtext {

// One FreeType face set to one pixel size, together with the HarfBuzz font that shapes with it and
// the cache of rendered glyph images; the destructor releases the HarfBuzz font before the face.
struct TSizedFace {
  FT_Face Face = nullptr;
  hb_font_t* HbFont = nullptr;
  // Requested pixel size: scalable faces are set to exactly this size, while bitmap-only faces
  // keep it here even though the nearest strike is selected.
  int Em = 0;
  bool SynthBold = false;    // outlines are emboldened
  bool SynthItalic = false;  // outlines are slanted
  // Added to every positive advance in ShapeText and to AveCharWidth and MaxCharWidth in
  // ComputeMetrics, so measured and shaped widths agree.
  int BoldExtra = 0;         // extra advance per glyph, pixels (for faces without bold advances)
  // Keyed by glyph id and filled lazily by GetGlyphImage; failed loads are stored as empty images
  // so they are not retried.
  std::unordered_map<unsigned, TGlyphImage> Glyphs;
  ~TSizedFace() {
    if (HbFont) hb_font_destroy(HbFont);
    if (Face) FT_Done_Face(Face);
  }
};

namespace {

// Used for advances in ComputeMetrics, for HarfBuzz glyph loads and for GetGlyphImage, so metrics,
// shaping and rendering all see the same light hinting and outline-only glyphs.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
// When a face reaches this many cached images, its whole cache is dropped rather than evicted
// entry by entry.
constexpr std::size_t kMaxGlyphsPerFace = 8192;

struct TFaceFile {
  std::string File;
  int Index = 0;
  bool operator<(const TFaceFile& o) const { return File != o.File ? File < o.File : Index < o.Index; }
};

// Process-wide font state reached through System(): the FreeType library, the fontconfig
// configuration, and caches of handles (keyed by font description), sized faces (keyed by file,
// index, size and synthesis) and light-bold verdicts (keyed by file and index).
class TFontSystem {
 public:
  // Either failure throws from the constructor, so the exception surfaces from whichever public
  // call first reaches System().
  TFontSystem() {
    if (FT_Init_FreeType(&FLib) != 0) throw std::runtime_error("Text: FreeType cannot start");
    FConfig = FcInitLoadConfigAndFonts();
    if (!FConfig) throw std::runtime_error("Text: fontconfig cannot start");
    // KX_FONT_DIRS is split on ':' with empty pieces skipped; "a::b:" adds "a" and "b". The loop
    // runs while start <= size so the piece after the last colon is still read.
    if (const char* dirs = std::getenv("KX_FONT_DIRS")) {
      std::string s = dirs;
      std::size_t start = 0;
      while (start <= s.size()) {
        const std::size_t end = std::min(s.find(':', start), s.size());
        if (end > start) AddDir(s.substr(start, end - start));
        start = end + 1;
      }
    }
    // Added last and ignored when the directory does not exist, since AddDir then returns false.
    AddDir("/usr/share/wine/fonts");
  }
  // Handles and sized faces are destroyed first because their FreeType faces must be released
  // while the library is still alive.
  ~TFontSystem() {
    FHandles.clear();
    FSized.clear();
    if (FConfig) FcConfigDestroy(FConfig);
    if (FLib) FT_Done_FreeType(FLib);
  }

  // Returns false when the path is not a directory or fontconfig refuses it; only a successful add
  // clears the handle cache.
  bool AddDir(const std::string& dir) {
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (!FcConfigAppFontAddDir(FConfig, reinterpret_cast<const FcChar8*>(dir.c_str()))) return false;
    // Sized faces are kept because their key names a file; every TFontHandle reference returned
    // earlier becomes invalid here.
    FHandles.clear();  // resolutions may change
    return true;
  }

  // Invalidates every TFontHandle reference and TSizedFace pointer handed out, including the Face
  // pointers inside glyphs returned by ShapeText; the light-bold verdicts survive.
  void Clear() {
    FHandles.clear();
    FSized.clear();
  }

  // Matches a pattern; returns false when nothing usable is found.
  bool Match(const std::string& family, bool bold, bool italic, const char32_t* ch, TFontInfo& info) {
    // The pattern asks for weight, slant and a scalable outline font, plus coverage of one
    // character when ch is given.
    FcPattern* p = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_OUTLINE, FcTrue);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    if (ch) {
      FcCharSet* cs = FcCharSetCreate();
      FcCharSetAddChar(cs, FcChar32(*ch));
      FcPatternAddCharSet(p, FC_CHARSET, cs);
      FcCharSetDestroy(cs);
    }
    // Configuration and default substitution must run on the pattern before FcFontMatch, which
    // returns the closest font rather than an exact one.
    FcConfigSubstitute(FConfig, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res = FcResultNoMatch;
    FcPattern* m = FcFontMatch(FConfig, p, &res);
    FcPatternDestroy(p);
    if (!m) return false;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
      info.File = reinterpret_cast<const char*>(file);
      if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        info.Family = reinterpret_cast<const char*>(fam);
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      // Only the low 16 bits are kept as the face number within the file passed to FreeType.
      info.FaceIndex = index & 0xFFFF;
      // The configuration may mark a match as slanted or emboldened by synthesis, so the face
      // itself says what it is.
      FT_Face f = nullptr;
      if (FT_New_Face(FLib, info.File.c_str(), info.FaceIndex, &f) == 0) {
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        // A face counts as bold by its style flag or by an OS/2 weight of 600 or more.
        const bool faceBold = (f->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600);
        const bool faceItalic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        // Synthesis is flagged only when a style was requested and the face lacks it; asking for
        // bold and getting a regular file gives SyntheticBold true.
        info.SyntheticBold = bold && !faceBold;
        info.SyntheticItalic = italic && !faceItalic;
        FT_Done_Face(f);
      } else {
        ok = false;
      }
      // The closest match need not contain the character, so its char set is checked and the match
      // rejected when the character is missing.
      if (ok && ch) {
        FcCharSet* cs = nullptr;
        ok = FcPatternGetCharSet(m, FC_CHARSET, 0, &cs) == FcResultMatch && cs && FcCharSetHasChar(cs, FcChar32(*ch));
      }
    }
    FcPatternDestroy(m);
    return ok;
  }

  // Units per em and the cell height (win ascent + descent) of a face, in font units.
  bool DesignMetrics(const std::string& file, int index, int& upem, int& cell) {
    FT_Face f = nullptr;
    if (FT_New_Face(FLib, file.c_str(), index, &f) != 0) return false;
    // A zero units-per-em is treated as 2048. The cell height prefers the OS/2 win ascent plus
    // descent, falls back to ascender minus descender, and finally to one em.
    upem = f->units_per_EM ? f->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    cell = os2 && os2->usWinAscent + os2->usWinDescent > 0 ? os2->usWinAscent + os2->usWinDescent
                                                           : f->ascender - f->descender;
    if (cell <= 0) cell = upem;
    FT_Done_Face(f);
    return true;
  }

  // synthBold: 0 none, 1 embolden outlines only (a bold face drawn too light), 2 embolden and widen.
  TSizedFace* Sized(const std::string& file, int index, int em, int synthBold, bool synthItalic) {
    // Newlines keep the file name and the numbers from running together. Synthesis settings are
    // part of the key, so one file can have plain and emboldened sized faces side by side.
    const std::string key = file + '\n' + std::to_string(index) + '\n' + std::to_string(em) + '\n' +
                            std::to_string(synthBold) + (synthItalic ? "i" : "");
    auto it = FSized.find(key);
    if (it != FSized.end()) return it->second.get();
    auto sf = std::make_unique<TSizedFace>();
    // A failed open is not cached, so a later call tries the file again.
    if (FT_New_Face(FLib, file.c_str(), index, &sf->Face) != 0) return nullptr;
    if (FT_IS_SCALABLE(sf->Face)) {
      FT_Set_Pixel_Sizes(sf->Face, 0, FT_UInt(em));
    } else if (sf->Face->num_fixed_sizes > 0) {
      int best = 0;
      for (int i = 1; i < sf->Face->num_fixed_sizes; ++i)
        if (std::abs(sf->Face->available_sizes[i].height - em) < std::abs(sf->Face->available_sizes[best].height - em))
          best = i;
      FT_Select_Size(sf->Face, best);
    }
    sf->Em = em;
    sf->SynthBold = synthBold != 0;
    sf->SynthItalic = synthItalic;
    // Mode 2 widens by em/14 rounded, with a minimum of 1: em 10 gives 1, em 28 gives 2 and em 35
    // gives 3, since lround rounds halves away from zero.
    sf->BoldExtra = synthBold == 2 ? std::max(1, int(std::lround(em / 14.0))) : 0;
    sf->HbFont = hb_ft_font_create_referenced(sf->Face);
    // HarfBuzz loads advances with the same flags that ComputeMetrics and GetGlyphImage use.
    hb_ft_font_set_load_flags(sf->HbFont, kLoadFlags);
    TSizedFace* out = sf.get();
    FSized.emplace(key, std::move(sf));
    return out;
  }

  TFontHandle& Handle(const TFontDesc& d) {
    // Every description field is part of the key, so underline and strike-out variants get
    // separate handles even though they share sized faces.
    const std::string key = d.Name + '\n' + std::to_string(d.Size) + '\n' + std::to_string(d.Height) +
                            (d.Bold ? "b" : "") + (d.Italic ? "i" : "") + (d.Underline ? "u" : "") +
                            (d.StrikeOut ? "s" : "");
    auto it = FHandles.find(key);
    if (it != FHandles.end()) return *it->second;
    // Bounded caches: many distinct fonts start over (no caller holds a handle across a lookup).
    if (FHandles.size() >= 256 || FSized.size() >= 128) Clear();
    auto h = std::make_unique<TFontHandle>();
    h->Desc = d;
    // A family that cannot be matched falls back to sans-serif with the same style; if that also
    // fails, the call throws.
    if (!Match(d.Name, d.Bold, d.Italic, nullptr, h->Info) && !Match("sans-serif", d.Bold, d.Italic, nullptr, h->Info))
      throw std::runtime_error("Text: no usable font");
    int upem = 2048, cell = 2048;
    if (!DesignMetrics(h->Info.File, h->Info.FaceIndex, upem, cell))
      throw std::runtime_error("Text: cannot open font file " + h->Info.File);
    int em;
    // A negative height is the em size in pixels, and a positive one is the cell height: 20 with
    // upem 2048 and cell 2400 gives em 17. Zero converts points at 96 dpi, so 12 points gives 16.
    if (d.Height < 0) em = -d.Height;
    else if (d.Height > 0) em = int(std::lround(double(d.Height) * upem / cell));
    else em = int(std::lround(d.Size * 96.0 / 72.0));
    em = std::clamp(em, 1, 2000);
    // A synthesized bold face is both emboldened and widened (mode 2). A real bold face that
    // LightBoldFace judges too light is only emboldened (mode 1).
    int bold = h->Info.SyntheticBold ? 2 : 0;
    if (d.Bold && !bold && LightBoldFace(d.Name, h->Info)) bold = 1;
    h->Primary = Sized(h->Info.File, h->Info.FaceIndex, em, bold, h->Info.SyntheticItalic);
    if (!h->Primary) throw std::runtime_error("Text: cannot open font file " + h->Info.File);
    ComputeMetrics(*h);
    TFontHandle& ref = *h;
    FHandles.emplace(key, std::move(h));
    return ref;
  }

  // Results are memoized per handle and code point, misses included. Fallbacks already found for
  // this handle are tried before asking fontconfig.
  TSizedFace* Fallback(TFontHandle& h, char32_t ch) {
    auto it = h.FallbackFor.find(ch);
    if (it != h.FallbackFor.end()) return it->second;
    TSizedFace* found = nullptr;
    for (TSizedFace* f : h.Fallbacks)
      if (FT_Get_Char_Index(f->Face, FT_ULong(ch)) != 0) {
        found = f;
        break;
      }
    if (!found) {
      TFontInfo info;
      if (Match(h.Desc.Name, h.Desc.Bold, h.Desc.Italic, &ch, info)) {
        TSizedFace* f = Sized(info.File, info.FaceIndex, h.Primary->Em, info.SyntheticBold ? 2 : 0,
                              info.SyntheticItalic);
        // The match may resolve to the primary face itself, or to a face without the glyph at this
        // size; neither is taken as a fallback.
        if (f && f != h.Primary && FT_Get_Char_Index(f->Face, FT_ULong(ch)) != 0) {
          found = f;
          h.Fallbacks.push_back(f);
        }
      }
    }
    // Past 4096 entries the memo is dropped wholesale; the list of fallback faces is kept.
    if (h.FallbackFor.size() > 4096) h.FallbackFor.clear();
    h.FallbackFor[ch] = found;
    return found;
  }

  std::string FallbackFamily(const TFontDesc& d, char32_t ch) {
    TFontInfo info;
    // Returns an empty string when no installed font covers ch.
    if (!Match(d.Name, d.Bold, d.Italic, &ch, info)) return {};
    return info.Family;
  }

  FT_Library Lib() const { return FLib; }

 private:
  // Ink of a glyph rendered at 100 pixels, in pixels of full coverage.
  double Ink(const std::string& file, int index, char32_t ch) {
    // Sums the unhinted coverage of the glyph at 100 pixels, divided by 255, which gives its area
    // in fully covered pixels; a face or glyph that fails to load gives 0.
    FT_Face f = nullptr;
    double sum = 0;
    if (FT_New_Face(FLib, file.c_str(), index, &f) != 0) return 0;
    FT_Set_Pixel_Sizes(f, 0, 100);
    if (FT_Load_Char(f, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
      const FT_Bitmap& b = f->glyph->bitmap;
      for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x) sum += b.buffer[std::ptrdiff_t(y) * b.pitch + std::ptrdiff_t(x)];
    }
    FT_Done_Face(f);
    return sum / 255.0;
  }

  // Some bold faces are drawn with the strokes of the regular face (only their spacing is bold);
  // they are emboldened further so that bold text looks bold.
  bool LightBoldFace(const std::string& family, const TFontInfo& boldInfo) {
    const std::string key = boldInfo.File + '\n' + std::to_string(boldInfo.FaceIndex);
    auto it = FLightBold.find(key);
    if (it != FLightBold.end()) return it->second;
    bool light = false;
    TFontInfo regular;
    if (Match(family, false, false, nullptr, regular) && regular.File != boldInfo.File) {
      // The stroke of 'l' stands for the weight. With regular ink 300, a bold ink of 340 is below
      // 360 and counts as light.
      const double r = Ink(regular.File, regular.FaceIndex, U'l');
      const double b = Ink(boldInfo.File, boldInfo.FaceIndex, U'l');
      light = r > 0 && b < r * 1.2;
    }
    // The verdict is cached per bold file and index, false included, because Ink opens and renders
    // both faces.
    FLightBold[key] = light;
    return light;
  }

  void ComputeMetrics(TFontHandle& h) {
    FT_Face f = h.Primary->Face;
    const double upem = f->units_per_EM ? f->units_per_EM : 2048;
    const double scale = h.Primary->Em / upem;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    TFontMetrics& m = h.Metrics;
    // Ascent and descent prefer OS/2 win metrics. At em 16 with upem 2048, win values of 1854 and
    // 434 give ascent 14, descent 3, height 17 and internal leading 1.
    double asc = f->ascender, desc = -f->descender;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    m.EmPixels = h.Primary->Em;
    m.Ascent = int(std::lround(asc * scale));
    m.Descent = int(std::lround(desc * scale));
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = std::max(0, m.Height - m.EmPixels);
    if (hhea) {
      const double hheaCell = double(hhea->Ascender) - hhea->Descender;
      // External leading is the hhea line gap minus the amount by which the win cell exceeds the
      // hhea cell, never negative.
      m.ExternalLeading = std::max(0, int(std::lround((hhea->Line_Gap - ((asc + desc) - hheaCell)) * scale)));
    }
    // Average advance of the Latin letters (the tables' own average is unreliable in some faces).
    {
      long sum = 0;
      int count = 0;
      for (char32_t c : std::u32string(U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const FT_UInt g = FT_Get_Char_Index(f, FT_ULong(c));
        FT_Fixed adv = 0;
        if (g && FT_Get_Advance(f, g, kLoadFlags, &adv) == 0) {
          sum += long((adv + 0x8000) >> 16);  // 16.16 pixels
          ++count;
        }
      }
      // Only a face with all 52 letters uses their mean, with the sum rounded to nearest;
      // otherwise the scaled OS/2 average applies, and then half an em.
      if (count == 52) m.AveCharWidth = int((sum + 26) / 52);
      else if (os2 && os2->xAvgCharWidth > 0) m.AveCharWidth = int(std::lround(os2->xAvgCharWidth * scale));
    }
    if (m.AveCharWidth <= 0) m.AveCharWidth = std::max(1, m.EmPixels / 2);
    m.MaxCharWidth = std::max(m.AveCharWidth, int(std::lround(f->max_advance_width * scale)));
    if (h.Primary->BoldExtra) {
      m.AveCharWidth += h.Primary->BoldExtra;
      m.MaxCharWidth += h.Primary->BoldExtra;
    }
    m.UnderlineThickness = 1;
    m.UnderlinePosition = std::max(1, int(std::lround(m.EmPixels / 10.0)));
    if (post && post->underlineThickness > 0) {
      m.UnderlineThickness = std::max(1, int(std::lround(post->underlineThickness * scale)));
      // The post table gives the underline position as negative below the baseline, so it is
      // negated into a downward distance of at least 1 pixel.
      m.UnderlinePosition = std::max(1, int(std::lround(-double(post->underlinePosition) * scale)));
    }
    if (h.Desc.Bold) m.UnderlineThickness = std::max(m.UnderlineThickness, int(std::lround(m.EmPixels / 12.0)));
    // The underline is pulled up so its full thickness stays inside the descent.
    m.UnderlinePosition = std::min(m.UnderlinePosition, std::max(0, m.Descent - m.UnderlineThickness));
    m.StrikeOutThickness = m.UnderlineThickness;
    // Strike-out defaults to 0.3 em above the baseline unless OS/2 gives a size.
    m.StrikeOutPosition = int(std::lround(m.EmPixels * 0.3));
    if (os2 && os2->yStrikeoutSize > 0) {
      m.StrikeOutThickness = std::max(1, int(std::lround(os2->yStrikeoutSize * scale)));
      m.StrikeOutPosition = int(std::lround(os2->yStrikeoutPosition * scale));
    }
  }

  FT_Library FLib = nullptr;
  FcConfig* FConfig = nullptr;
  std::map<std::string, std::unique_ptr<TSizedFace>> FSized;
  std::map<std::string, std::unique_ptr<TFontHandle>> FHandles;
  std::map<std::string, bool> FLightBold;
};

TFontSystem& System() {
  // Constructed on first use and destroyed at program exit.
  static TFontSystem sys;
  return sys;
}

// C0 controls, DEL and C1 controls.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

// Marks, the zero-width joiner and the variation selectors FE00–FE0F stay on the face of the
// preceding character, so a sequence is not split across fonts.
bool IsMark(char32_t c) {
  const hb_unicode_general_category_t cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
  return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

}  // namespace

TFontHandle& GetFontHandle(const TFontDesc& desc) { return System().Handle(desc); }

TShapedLine ShapeText(TFontHandle& font, const std::u32string& input) {
  TShapedLine out;
  const std::size_t n = input.size();
  // Carets has one entry per code point plus the end position, and it is filled even for empty
  // input.
  out.Carets.assign(n + 1, 0);
  if (n == 0) return out;
  // Controls become zero-width spaces (hidden by the shaper), tabs ordinary spaces.
  std::u32string text = input;
  for (auto& c : text) {
    if (c == U'\t') c = U' ';
    else if (IsControl(c)) c = 0x200B;
  }
  // Pick a face per code point.
  std::vector<TSizedFace*> faceOf(n, font.Primary);
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = text[i];
    const bool neutral = c == 0x200B || c == U' ' || c == 0xFEFF;
    // Spaces, hidden characters and marks inherit the previous face; at index 0 they keep the
    // primary face.
    if ((neutral || IsMark(c)) && i > 0) {
      faceOf[i] = faceOf[i - 1];
      continue;
    }
    if (neutral || FT_Get_Char_Index(font.Primary->Face, FT_ULong(c)) != 0) continue;
    if (TSizedFace* f = System().Fallback(font, c)) faceOf[i] = f;
  }
  hb_buffer_t* buf = hb_buffer_create();
  int pen = 0;
  std::vector<int> clusterAdvance(n, 0);
  std::vector<bool> clusterStart(n, false);
  std::size_t runStart = 0;
  while (runStart < n) {
    std::size_t runEnd = runStart + 1;
    while (runEnd < n && faceOf[runEnd] == faceOf[runStart]) ++runEnd;
    TSizedFace* face = faceOf[runStart];
    hb_buffer_clear_contents(buf);
    // Each run is added with the whole text as context, so shaping at run edges sees its
    // neighbours. Clusters are code-point indices into text.
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(text.data()), int(n), unsigned(runStart),
                        int(runEnd - runStart));
    hb_buffer_guess_segment_properties(buf);
    // Script and language are guessed, but direction is forced left to right, so glyphs are laid
    // out in logical order.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(face->HbFont, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    for (unsigned i = 0; i < count; ++i) {
      TShapedGlyph g;
      g.Face = face;
      g.GlyphId = info[i].codepoint;
      g.Cluster = std::min<unsigned>(info[i].cluster, unsigned(n - 1));
      int adv = int(std::lround(pos[i].x_advance / 64.0));
      // Only positive advances are widened, so zero-width marks stay zero-width.
      if (adv > 0) adv += face->BoldExtra;
      g.X = pen + int(std::lround(pos[i].x_offset / 64.0));
      g.DY = -int(std::lround(pos[i].y_offset / 64.0));
      g.Advance = adv;
      pen += adv;
      clusterAdvance[g.Cluster] += adv;
      clusterStart[g.Cluster] = true;
      const char32_t c = text[g.Cluster];
      // Hidden glyphs still add their advance to pen and to the caret widths.
      if (c == 0x200B || c == 0xFEFF) continue;  // hidden
      out.Glyphs.push_back(g);
    }
    runStart = runEnd;
  }
  hb_buffer_destroy(buf);
  out.Width = pen;
  // Carets: each cluster's advance shared evenly by its code points.
  int x = 0;
  std::size_t i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && !clusterStart[j]) ++j;
    const int adv = clusterAdvance[i];
    const std::size_t cps = j - i;
    // A cluster's advance is split evenly among its code points: 10 pixels over 3 code points puts
    // carets at x, x+3 and x+6.
    for (std::size_t k = 0; k < cps; ++k) out.Carets[i + k] = x + int(adv * std::int64_t(k) / std::int64_t(cps));
    x += adv;
    i = j;
  }
  out.Carets[n] = x;
  return out;
}

// The returned reference stays valid until this face's cache is cleared at kMaxGlyphsPerFace or
// the face is destroyed by Clear.
const TGlyphImage& GetGlyphImage(TSizedFace* face, unsigned glyphId) {
  auto it = face->Glyphs.find(glyphId);
  if (it != face->Glyphs.end()) return it->second;
  if (face->Glyphs.size() >= kMaxGlyphsPerFace) face->Glyphs.clear();
  TGlyphImage img;
  FT_Face f = face->Face;
  if (FT_Load_Glyph(f, glyphId, kLoadFlags) == 0) {
    FT_GlyphSlot slot = f->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (face->SynthItalic) FT_GlyphSlot_Oblique(slot);
      if (face->SynthBold) {
        // Mostly horizontal, as stems carry the weight; little vertical growth keeps small
        // counters and the gaps above i and j open.
        const FT_Pos strength = std::max<FT_Pos>(32, FT_Pos(face->Em) * 64 / 14);
        FT_Outline_EmboldenXY(&slot->outline, strength, strength / 4);
      }
    }
    // Bitmap glyphs are copied as they are; outlines are rendered to 8-bit gray first.
    if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& b = slot->bitmap;
      img.Left = slot->bitmap_left;
      img.Top = slot->bitmap_top;
      img.Width = int(b.width);
      img.Height = int(b.rows);
      img.Coverage.assign(std::size_t(img.Width) * std::size_t(img.Height), 0);
      for (int y = 0; y < img.Height; ++y) {
        // A negative pitch means rows are stored bottom-up, so row y is read from Height-1-y and
        // Coverage is always top-down.
        const unsigned char* row = b.pitch >= 0 ? b.buffer + std::ptrdiff_t(y) * b.pitch
                                                : b.buffer + std::ptrdiff_t(img.Height - 1 - y) * -b.pitch;
        std::uint8_t* d = img.Coverage.data() + std::size_t(y) * std::size_t(img.Width);
        if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
          for (int x = 0; x < img.Width; ++x)
            d[x] = b.num_grays == 256 ? row[x] : std::uint8_t(row[x] * 255 / std::max(1, b.num_grays - 1));
        } else if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
          // Mono bitmaps hold one bit per pixel, most significant bit first.
          for (int x = 0; x < img.Width; ++x) d[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        } else if (b.pixel_mode == FT_PIXEL_MODE_BGRA) {
          // Colour bitmaps contribute only their alpha as coverage.
          for (int x = 0; x < img.Width; ++x) d[x] = row[4 * x + 3];
        }
      }
    }
  }
  return face->Glyphs.emplace(glyphId, std::move(img)).first->second;
}

}  // namespace kxtext

bool AddFontDirectory(const std::string& dir) { return kxtext::System().AddDir(dir); }

// Like the other handle lookups below, this throws std::runtime_error when no usable font or font
// file is found.
TFontInfo ResolveFont(const TFontDesc& font) { return kxtext::GetFontHandle(font).Info; }

std::string FallbackFamilyFor(const TFontDesc& font, char32_t ch) { return kxtext::System().FallbackFamily(font, ch); }

void ClearFontCache() { kxtext::System().Clear(); }

// Returns the em size in pixels chosen by Handle, after clamping to 1..2000.
int FontPixelSize(const TFontDesc& font) { return kxtext::GetFontHandle(font).Metrics.EmPixels; }

TFontMetrics GetFontMetrics(const TFontDesc& font) { return kxtext::GetFontHandle(font).Metrics; }
