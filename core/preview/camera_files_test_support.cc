#include "preview/camera_files_test_support.h"

#include <fstream>

namespace loupewise::preview::fixtures {
namespace {

void put16(Buffer& out, std::size_t at, std::uint16_t v) {
  out[at] = v & 0xFF;
  out[at + 1] = v >> 8;
}
void put32(Buffer& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
}
Buffer le32(std::uint32_t v) {
  Buffer out(4);
  put32(out, 0, v);
  return out;
}

}  // namespace

Buffer concat(std::initializer_list<Buffer> parts) {
  Buffer out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Buffer segment(std::uint8_t marker, const Buffer& body) {
  const std::size_t length = body.size() + 2;
  Buffer out{0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Buffer jpeg(const JpegShape& shape) {
  Buffer out{0xFF, 0xD8};
  auto add = [&](const Buffer& b) { out.insert(out.end(), b.begin(), b.end()); };
  if (!shape.app1.empty()) add(segment(0xE1, shape.app1));
  add(segment(0xDB, Buffer(65, 1)));
  add(segment(shape.frame, {8, 0, 16, 0, 16, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
  for (int scan = 0; scan < shape.scans; ++scan) {
    add(segment(0xC4, Buffer(29, static_cast<std::uint8_t>(scan))));
    add(segment(0xDA, {3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0}));
    std::uint32_t state = 0x9E3779B9u * (shape.seed + 1) + static_cast<std::uint32_t>(scan);
    for (std::size_t i = 0; i < shape.entropy_bytes; ++i) {
      state = state * 1664525u + 1013904223u;
      std::uint8_t byte = static_cast<std::uint8_t>(state >> 24);
      out.push_back(byte);
      if (byte == 0xFF) out.push_back(0x00);                                   // stuffed
      if (i % 997 == 996) out.insert(out.end(), {0xFF, static_cast<std::uint8_t>(0xD0 + i % 8)});  // restart
    }
  }
  add({0xFF, 0xD9});
  return out;
}

Buffer tiff(const std::vector<TiffIfd>& ifds) {
  std::vector<std::size_t> at;
  std::size_t pos = 8;
  for (const auto& ifd : ifds) {
    at.push_back(pos);
    pos += 2 + 12 * ifd.entries.size() + 4;
  }
  Buffer out(pos, 0);
  out[0] = 'I';
  out[1] = 'I';
  out[2] = 42;
  put32(out, 4, 8);
  for (std::size_t i = 0; i < ifds.size(); ++i) {
    const auto& ifd = ifds[i];
    std::size_t p = at[i];
    put16(out, p, static_cast<std::uint16_t>(ifd.entries.size()));
    for (std::size_t e = 0; e < ifd.entries.size(); ++e) {
      const auto& entry = ifd.entries[e];
      std::size_t slot = p + 2 + 12 * e;
      Buffer data = entry.child >= 0 ? le32(static_cast<std::uint32_t>(at[entry.child])) : entry.data;
      put16(out, slot, entry.tag);
      put16(out, slot + 2, entry.child >= 0 ? 4 : entry.type);
      put32(out, slot + 4, entry.child >= 0 ? 1 : entry.count);
      if (data.size() <= 4) {
        std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(slot + 8));
      } else {
        if (out.size() % 2) out.push_back(0);
        put32(out, slot + 8, static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), data.begin(), data.end());
      }
    }
    put32(out, p + 2 + 12 * ifd.entries.size(), ifd.next >= 0 ? static_cast<std::uint32_t>(at[ifd.next]) : 0);
  }
  return out;
}

TiffEntry raw_ascii(std::uint16_t tag, const std::string& bytes) {
  return {tag, 2, static_cast<std::uint32_t>(bytes.size()), Buffer(bytes.begin(), bytes.end())};
}
TiffEntry ascii(std::uint16_t tag, const std::string& text) { return raw_ascii(tag, text + std::string(1, '\0')); }
TiffEntry short_value(std::uint16_t tag, std::uint16_t value) {
  return {tag, 3, 1, {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)}};
}
TiffEntry long_value(std::uint16_t tag, std::uint32_t value) { return {tag, 4, 1, le32(value)}; }
TiffEntry rational(std::uint16_t tag, std::uint32_t n, std::uint32_t d) { return {tag, 5, 1, concat({le32(n), le32(d)})}; }
TiffEntry srational(std::uint16_t tag, std::int32_t n, std::int32_t d) {
  return {tag, 10, 1, concat({le32(static_cast<std::uint32_t>(n)), le32(static_cast<std::uint32_t>(d))})};
}

static void put_be(Buffer& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An ISO base media box: its size, its four-letter type, then `body`
// (which starts with version and flags for a full box).
static Buffer box(const std::string& type, const Buffer& body) {
  Buffer out;
  put_be(out, 8 + body.size(), 4);
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

static Buffer text(const std::string& s) { return Buffer(s.begin(), s.end()); }

Buffer heif_with_exif(const Buffer& exif) {
  const Buffer ftyp = box("ftyp", text(std::string("mif1\0\0\0\0mif1heic", 16)));
  const Buffer hdlr = box("hdlr", concat({Buffer(8, 0), text("pict"), Buffer(13, 0)}));
  Buffer infe_body{2, 0, 0, 0};  // version 2
  put_be(infe_body, 1, 2);       // item 1
  put_be(infe_body, 0, 2);       // no protection
  infe_body.insert(infe_body.end(), {'E', 'x', 'i', 'f', 0});
  Buffer iinf_body{0, 0, 0, 0};
  put_be(iinf_body, 1, 2);
  const Buffer iinf = box("iinf", concat({iinf_body, box("infe", infe_body)}));
  // The item's data: the offset of the TIFF header after this field, then the block.
  Buffer item;
  put_be(item, 6, 4);
  item.insert(item.end(), exif.begin(), exif.end());
  const auto iloc_size = 8 + 4 + 1 + 1 + 2 + 14;
  const auto meta_size = 12 + hdlr.size() + iinf.size() + iloc_size;
  const auto item_at = ftyp.size() + meta_size + 8;
  Buffer iloc_body{0, 0, 0, 0, 0x44, 0x00};
  put_be(iloc_body, 1, 2);  // one item
  put_be(iloc_body, 1, 2);  // item 1
  put_be(iloc_body, 0, 2);  // in this file
  put_be(iloc_body, 1, 2);  // one extent
  put_be(iloc_body, item_at, 4);
  put_be(iloc_body, item.size(), 4);
  const Buffer meta = box("meta", concat({Buffer{0, 0, 0, 0}, hdlr, iinf, box("iloc", iloc_body)}));
  return concat({ftyp, meta, box("mdat", item)});
}

Buffer exif_app1_rated(std::uint16_t stars) {
  Buffer body = tiff({{{ascii(0x010F, "Canon"), short_value(0x4746, stars), TiffEntry{0x8769, 4, 1, {}, 1}}},
                      {{rational(0x829A, 1, 60)}}});
  Buffer out{'E', 'x', 'i', 'f', 0, 0};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Buffer exif_app1(const std::string& make, const std::string& model, const Buffer& thumbnail) {
  TiffIfd ifd0{{ascii(0x010F, make), ascii(0x0110, model), TiffEntry{0x8769, 4, 1, {}, 2}}, 1};
  TiffIfd ifd1{{short_value(0x0103, 6), long_value(0x0201, 0), long_value(0x0202, static_cast<std::uint32_t>(thumbnail.size()))}};
  TiffIfd exif{{rational(0x829A, 1, 250), rational(0x829D, 28, 10)}};
  Buffer body = tiff({ifd0, ifd1, exif});
  // Place the thumbnail after the TIFF data and point IFD1 at it.
  const std::size_t ifd1_at = 8 + 2 + 12 * 3 + 4;
  const std::uint32_t thumb_at = static_cast<std::uint32_t>(body.size());
  put32(body, ifd1_at + 2 + 12 * 1 + 8, thumb_at);
  body.insert(body.end(), thumbnail.begin(), thumbnail.end());
  Buffer out{'E', 'x', 'i', 'f', 0, 0};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Buffer sensor_data(std::size_t size, std::uint8_t seed) {
  Buffer out(size);
  std::uint32_t state = 0x12345u * (seed + 1);
  for (auto& b : out) {
    state = state * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(state >> 16);
    if (b == 0xFF) b = 0xFE;  // keeps markers out
  }
  return out;
}

Buffer raf(std::uint32_t off84, std::uint32_t len84, std::uint32_t off68, std::uint32_t len68, const Buffer& body) {
  Buffer out(160, 0);
  const std::string magic = "FUJIFILMCCD-RAW 0201FF383501";
  std::copy(magic.begin(), magic.end(), out.begin());
  auto be = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (v >> (24 - 8 * i)) & 0xFF;
  };
  be(68, off68);
  be(72, len68);
  be(84, off84);
  be(88, len84);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void write_file(const std::filesystem::path& path, const Buffer& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path ScratchFolder::write(const std::string& name, const Buffer& bytes) const {
  auto file = dir_.path() / name;
  write_file(file, bytes);
  return file;
}

}  // namespace loupewise::preview::fixtures
