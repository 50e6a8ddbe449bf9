// JPEG decoding and encoding through libjpeg(-turbo).
//
// libjpeg reports fatal errors through error_exit, which must not return. Ours longjmps back to
// the function that called into the library; those functions keep only plain data in their frames
// and return an error text, and the C++ callers throw EImageError after cleaning up.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "gfx/Bitmap32.h"
#include "gfx/Codecs.h"

namespace {

// The callbacks cast cinfo->err, a jpeg_error_mgr pointer, back to TJpegErr, so pub must stay the
// first member. jump is the target of every longjmp, and error holds the message text with room
// for the "JPEG: " prefix.
struct TJpegErr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char error[JMSG_LENGTH_MAX + 16];
};

// libjpeg calls this on fatal errors. It formats the library's message into err->error and
// longjmps to the setjmp in whichever of JpegReadHeader, JpegDecode or JpegEncode is running.
// Destructors are skipped on that jump, which is why those frames hold plain data only.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegErr*>(cinfo->err);
  char msg[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, msg);
  std::snprintf(err->error, sizeof err->error, "JPEG: %s", msg);
  std::longjmp(err->jump, 1);
}

// Warnings are ignored except the one for data that ends early: a truncated file is an error.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  // A negative level is a warning. Only the end-of-data warning is turned into an error, using the
  // same longjmp path with its own text.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    auto* err = reinterpret_cast<TJpegErr*>(cinfo->err);
    std::snprintf(err->error, sizeof err->error, "JPEG: data is truncated");
    std::longjmp(err->jump, 1);
  }
}

// Replaces libjpeg's default output, which prints messages to stderr, so nothing is printed.
void JpegOutputMessage(j_common_ptr) {}

// Progressive files with an absurd number of scans take very long to decode; real files have few.
constexpr int kMaxScans = 500;

// Progress monitor, called periodically while decoding. input_scan_number counts the scans read so
// far, so a file with more than kMaxScans scans aborts with its own message. Compressors are not
// checked.
void JpegProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
      auto* err = reinterpret_cast<TJpegErr*>(cinfo->err);
      std::snprintf(err->error, sizeof err->error, "JPEG: too many scans");
      std::longjmp(err->jump, 1);
    }
  }
}

// Allocated zeroed by calloc in LoadJPEGToBitmap32, so created, cmyk and inverted all start false.
// created tells the guard whether jpeg_destroy_decompress is needed.
struct TJpegReader {
  jpeg_decompress_struct cinfo;
  TJpegErr err;
  jpeg_progress_mgr progress;
  bool created;
  bool cmyk;
  bool inverted;  // Adobe CMYK files store inverted samples
};

// Installs libjpeg's standard handlers and then replaces three of them. It must run before
// jpeg_create_*, because creation already reports errors through cinfo->err.
void SetupErrors(jpeg_error_mgr* pub) {
  jpeg_std_error(pub);
  pub->error_exit = JpegErrorExit;
  pub->emit_message = JpegEmitMessage;
  pub->output_message = JpegOutputMessage;
}

// First decoding stage; returns nullptr or the error text. setjmp comes before
// jpeg_create_decompress so that failures during creation land here too, and created is set only
// once creation has succeeded.
const char* JpegReadHeader(TJpegReader* r, const std::uint8_t* data, std::size_t size) {
  SetupErrors(&r->err.pub);
  r->cinfo.err = &r->err.pub;
  if (setjmp(r->err.jump)) return r->err.error;
  jpeg_create_decompress(&r->cinfo);
  r->created = true;
  r->progress.progress_monitor = JpegProgress;
  r->cinfo.progress = &r->progress;
  jpeg_mem_src(&r->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&r->cinfo, TRUE);
  // CMYK and YCCK files are decoded to four CMYK samples and converted by hand in JpegDecode.
  // Every other colour space is written straight out as B, G, R, A bytes, the same order the CMYK
  // path produces.
  if (r->cinfo.jpeg_color_space == JCS_CMYK || r->cinfo.jpeg_color_space == JCS_YCCK) {
    r->cinfo.out_color_space = JCS_CMYK;
    r->cmyk = true;
    r->inverted = r->cinfo.saw_Adobe_marker;
  } else {
    r->cinfo.out_color_space = JCS_EXT_BGRA;
  }
  return nullptr;
}

// Needs a successful JpegReadHeader. pixels must hold output_height rows of stride bytes. This
// function sets its own setjmp because the jump buffer saved in JpegReadHeader went stale when
// that function returned.
const char* JpegDecode(TJpegReader* r, std::uint8_t* pixels, std::size_t stride) {
  if (setjmp(r->err.jump)) return r->err.error;
  jpeg_start_decompress(&r->cinfo);
  const JDIMENSION w = r->cinfo.output_width;
  if (!r->cmyk) {
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
      JSAMPROW row = pixels + std::size_t(r->cinfo.output_scanline) * stride;
      jpeg_read_scanlines(&r->cinfo, &row, 1);
    }
  } else {
    // One-row scratch buffer of 4 samples per pixel from libjpeg's image pool; libjpeg releases it
    // along with the decompressor.
    JSAMPARRAY buf = (*r->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&r->cinfo), JPOOL_IMAGE, w * 4, 1);
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
      std::uint8_t* out = pixels + std::size_t(r->cinfo.output_scanline) * stride;
      jpeg_read_scanlines(&r->cinfo, buf, 1);
      const std::uint8_t* s = buf[0];
      for (JDIMENSION x = 0; x < w; ++x, s += 4, out += 4) {
        int c = s[0], m = s[1], y = s[2], k = s[3];
        // After this flip every sample means "amount of light", as Adobe files store it. With no
        // ink, c = 255 and k = 255 give R = 255; full black ink gives k = 0, so every channel is
        // 0.
        if (!r->inverted) {
          c = 255 - c;
          m = 255 - m;
          y = 255 - y;
          k = 255 - k;
        }
        // Example: c = 255, m = 128, y = 0, k = 255 gives B 0, G 128, R 255.
        out[0] = std::uint8_t(y * k / 255);  // B
        out[1] = std::uint8_t(m * k / 255);  // G
        out[2] = std::uint8_t(c * k / 255);  // R
        out[3] = 255;
      }
    }
  }
  // Finishing can still report errors, which longjmp back to the setjmp above.
  jpeg_finish_decompress(&r->cinfo);
  return nullptr;
}

// Destination growing a malloc'd buffer owned by the writer (freed by the caller on every path).
struct TJpegWriter {
  jpeg_compress_struct cinfo;
  TJpegErr err;
  jpeg_destination_mgr dest;
  bool created;
  // out is malloc'd by JpegInitDest and doubled by JpegEmptyDest, and capacity is its size.
  // outSize is set by JpegTermDest; the guard in SaveJPEGToMemory frees out on every path.
  unsigned char* out;
  std::size_t capacity;
  std::size_t outSize;
};

static_assert(offsetof(TJpegWriter, cinfo) == 0, "the callbacks find the writer from cinfo");

// Initial size of the output buffer; it doubles each time it fills.
constexpr std::size_t kJpegChunk = 65536;

// Called from jpeg_start_compress. If malloc fails, ERREXIT1 goes through error_exit and longjmps
// back to JpegEncode.
void JpegInitDest(j_compress_ptr cinfo) {
  auto* w = reinterpret_cast<TJpegWriter*>(cinfo);  // cinfo is the first member
  w->out = static_cast<unsigned char*>(std::malloc(kJpegChunk));
  if (!w->out) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  w->capacity = kJpegChunk;
  w->dest.next_output_byte = w->out;
  w->dest.free_in_buffer = kJpegChunk;
}

// Example: with a full 65536-byte buffer the new capacity is 131072, writing resumes at offset
// 65536, and 65536 bytes are free.
boolean JpegEmptyDest(j_compress_ptr cinfo) {
  auto* w = reinterpret_cast<TJpegWriter*>(cinfo);
  const std::size_t used = w->capacity;  // the whole buffer is full when this is called
  auto* bigger = static_cast<unsigned char*>(std::realloc(w->out, w->capacity * 2));
  // If realloc fails, w->out still holds the old block, and the guard frees it.
  if (!bigger) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  w->out = bigger;
  w->capacity *= 2;
  w->dest.next_output_byte = w->out + used;
  w->dest.free_in_buffer = w->capacity - used;
  return TRUE;
}

// Called from jpeg_finish_compress. The bytes written are the capacity minus the unused tail.
void JpegTermDest(j_compress_ptr cinfo) {
  auto* w = reinterpret_cast<TJpegWriter*>(cinfo);
  w->outSize = w->capacity - w->dest.free_in_buffer;
}

// pixels is width * height 32-bit pixels with rows packed at width * 4 bytes. JCS_EXT_BGRX ignores
// the fourth byte, so alpha is dropped.
const char* JpegEncode(TJpegWriter* w, const std::uint8_t* pixels, int width, int height, int quality) {
  SetupErrors(&w->err.pub);
  w->cinfo.err = &w->err.pub;
  if (setjmp(w->err.jump)) return w->err.error;
  jpeg_create_compress(&w->cinfo);
  w->created = true;
  w->dest.init_destination = JpegInitDest;
  w->dest.empty_output_buffer = JpegEmptyDest;
  w->dest.term_destination = JpegTermDest;
  w->cinfo.dest = &w->dest;
  w->cinfo.image_width = JDIMENSION(width);
  w->cinfo.image_height = JDIMENSION(height);
  w->cinfo.input_components = 4;
  w->cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&w->cinfo);
  jpeg_set_quality(&w->cinfo, quality, TRUE);
  // At quality 90 and above, chroma subsampling is turned off (1 x 1 for every component) to keep
  // full colour resolution. Below that, jpeg_set_defaults' sampling stays.
  if (quality >= 90) {
    for (int i = 0; i < w->cinfo.num_components; ++i) {
      w->cinfo.comp_info[i].h_samp_factor = 1;
      w->cinfo.comp_info[i].v_samp_factor = 1;
    }
  }
  jpeg_start_compress(&w->cinfo, TRUE);
  while (w->cinfo.next_scanline < w->cinfo.image_height) {
    // The const_cast is needed only because JSAMPROW is a non-const pointer type.
    JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(w->cinfo.next_scanline) * std::size_t(width) * 4);
    jpeg_write_scanlines(&w->cinfo, &row, 1);
  }
  jpeg_finish_compress(&w->cinfo);
  return nullptr;
}

}  // namespace

// dst is touched only after the whole decode has succeeded, so on any throw it keeps its old
// contents. 0xFF 0xD8 is the JPEG start-of-image marker.
void LoadJPEGToBitmap32(TBitmap32& dst, const std::uint8_t* data, std::size_t size) {
  if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8) throw EImageError("JPEG: not a JPEG file (bad signature)");
  // calloc is used so that created and the libjpeg structures start zeroed for the guard.
  auto* r = static_cast<TJpegReader*>(std::calloc(1, sizeof(TJpegReader)));
  if (!r) throw EImageError("JPEG: out of memory");
  // On every exit, including throws, the guard destroys the decompressor if it was created and
  // frees the reader.
  struct TGuard {
    TJpegReader* r;
    ~TGuard() {
      if (r->created) jpeg_destroy_decompress(&r->cinfo);
      std::free(r);
    }
  } guard{r};
  if (const char* e = JpegReadHeader(r, data, size)) throw EImageError(e);
  const std::uint64_t w = r->cinfo.image_width, h = r->cinfo.image_height;
  if (w == 0 || h == 0) throw EImageError("JPEG: empty image");
  // Each side must fit in an int because TBitmap32 takes int sizes.
  if (w * h > kMaxImagePixels || w > 0x7fffffff || h > 0x7fffffff) throw EImageError("JPEG: image is too large");
  // Every 8 x 8 block costs at least about one bit; far more pixels than the data could code
  // means a damaged or hostile header, refused before the pixels are allocated.
  if (w * h > (std::uint64_t(1) << 20) && w * h / 4096 > size) throw EImageError("JPEG: data is truncated");
  // Decoding goes into a temporary so that a failure partway through leaves dst unchanged.
  TBitmap32 tmp{int(w), int(h)};
  if (const char* e = JpegDecode(r, reinterpret_cast<std::uint8_t*>(tmp.Bits()), std::size_t(w) * 4))
    throw EImageError(e);
  // Guards the memcpy below, which copies exactly w by h pixels.
  if (r->cinfo.output_width != w || r->cinfo.output_height != h) throw EImageError("JPEG: unexpected output size");
  dst.SetSize(int(w), int(h));
  std::memcpy(dst.Bits(), tmp.Bits(), std::size_t(w * h) * sizeof(TColor32));
}

// Quality is clamped to 1..100, so 0 becomes 1 and 150 becomes 100. 65500 is libjpeg's largest
// image dimension.
std::vector<std::uint8_t> SaveJPEGToMemory(const TBitmap32& src, int quality) {
  if (src.Empty()) throw EImageError("JPEG: cannot save an empty image");
  if (src.Width() > 65500 || src.Height() > 65500) throw EImageError("JPEG: image is too large for JPEG");
  quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  // calloc zeroes out, so the guard's free is harmless if JpegInitDest never ran.
  auto* w = static_cast<TJpegWriter*>(std::calloc(1, sizeof(TJpegWriter)));
  if (!w) throw EImageError("JPEG: out of memory");
  struct TGuard {
    TJpegWriter* w;
    ~TGuard() {
      if (w->created) jpeg_destroy_compress(&w->cinfo);
      std::free(w->out);
      std::free(w);
    }
  } guard{w};
  if (const char* e = JpegEncode(w, reinterpret_cast<const std::uint8_t*>(src.Bits()), src.Width(), src.Height(), quality))
    throw EImageError(e);
  // Copies the encoded bytes; the guard then frees w->out.
  return std::vector<std::uint8_t>(w->out, w->out + w->outSize);
}

// Encoding errors are thrown before WriteImageFile runs.
void SaveJPEG(const TBitmap32& src, const std::string& fileName, int quality) {
  WriteImageFile(fileName, SaveJPEGToMemory(src, quality));
}
