#include "service/jpeg_check.h"

// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace loupewise::proofing {
namespace {

// libjpeg reports errors through these callbacks; they jump back to the
// setjmp of the phase that runs, with the message kept.
struct Errors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

struct Progress {
  jpeg_progress_mgr manager{};
  int max_scans = 0;
};

[[noreturn]] void fail_decoding(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<Errors*>(cinfo->err);
  if (errors->message[0] == '\0') (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings (corrupt data the decoder would skip over) fail too.
void on_message(j_common_ptr cinfo, int level) {
  if (level < 0) fail_decoding(cinfo);
}

void on_progress(j_common_ptr cinfo) {
  auto* progress = reinterpret_cast<Progress*>(cinfo->progress);
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > progress->max_scans) {
    auto* errors = reinterpret_cast<Errors*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", progress->max_scans);
    fail_decoding(cinfo);
  }
}

// One decompression: the libjpeg state with its callbacks. The phases below
// hold no C++ object that a jump out of libjpeg could skip.
struct Decoder {
  explicit Decoder(std::string_view bytes, const JpegLimits& limits) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = fail_decoding;
    errors.manager.emit_message = on_message;
    progress.manager.progress_monitor = on_progress;
    progress.max_scans = limits.max_scans;
    if (setjmp(errors.jump)) return;
    jpeg_create_decompress(&info);
    created = true;
    info.mem->max_memory_to_use = limits.max_decoder_memory;
    info.progress = &progress.manager;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  }
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&info);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  bool read_header() {
    if (!created || setjmp(errors.jump)) return false;
    jpeg_read_header(&info, TRUE);
    return true;
  }

  bool start(int scale_denominator) {
    if (setjmp(errors.jump)) return false;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(scale_denominator);
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    return true;
  }

  bool read_rows(unsigned char* rgb) {
    if (setjmp(errors.jump)) return false;
    const auto stride = static_cast<std::size_t>(info.output_width) * 3;
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = rgb + stride * info.output_scanline;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
  }

  std::string error(const char* what) const { return std::string(what) + " (" + errors.message + ")"; }

  jpeg_decompress_struct info{};
  Errors errors;
  Progress progress;
  bool created = false;
};

std::expected<JpegSize, std::string> judge_header(Decoder& decoder, std::string_view bytes, const JpegLimits& limits) {
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
    return std::unexpected("The file is not a JPEG");
  if (!decoder.read_header()) return std::unexpected("The file is not a readable JPEG");
  const int width = static_cast<int>(decoder.info.image_width);
  const int height = static_cast<int>(decoder.info.image_height);
  if (width < 1 || height < 1 || width > limits.max_side || height > limits.max_side)
    return std::unexpected("The JPEG must be between 1 and " + std::to_string(limits.max_side) +
                           " pixels on each side");
  if (static_cast<std::int64_t>(width) * height > limits.max_pixels)
    return std::unexpected("The JPEG must have at most " + std::to_string(limits.max_pixels / 1'000'000) +
                           " megapixels");
  auto space = decoder.info.jpeg_color_space;
  if (space == JCS_CMYK || space == JCS_YCCK) return std::unexpected("CMYK JPEGs are not supported");
  return JpegSize{width, height};
}

}  // namespace

std::expected<JpegSize, std::string> read_jpeg_header(std::string_view bytes, const JpegLimits& limits) {
  Decoder decoder(bytes, limits);
  return judge_header(decoder, bytes, limits);
}

std::expected<Picture, std::string> decode_jpeg(std::string_view bytes, int scale_denominator,
                                                const JpegLimits& limits) {
  Decoder decoder(bytes, limits);
  auto size = judge_header(decoder, bytes, limits);
  if (!size) return std::unexpected(size.error());
  if (!decoder.start(scale_denominator)) return std::unexpected(decoder.error("The JPEG cannot be decoded"));
  Picture picture;
  picture.width = static_cast<int>(decoder.info.output_width);
  picture.height = static_cast<int>(decoder.info.output_height);
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  if (!decoder.read_rows(picture.rgb.data())) return std::unexpected(decoder.error("The JPEG is truncated or corrupt"));
  return picture;
}

std::expected<JpegSize, std::string> check_jpeg(std::string_view bytes, const JpegLimits& limits) {
  auto picture = decode_jpeg(bytes, 8, limits);
  if (!picture) return std::unexpected(picture.error());
  return read_jpeg_header(bytes, limits);
}

}  // namespace loupewise::proofing
