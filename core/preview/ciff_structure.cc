// The CRW walker: Canon's CIFF heaps. A heap ends with the offset of its
// record table; each record names a value in the heap or a heap nested in
// it. Records 0x2007 (the JPEG) and 0x2008 (the thumbnail) are the
// candidates; every other value is explained.
#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

constexpr std::size_t kMaxDepth = 8;

class CiffWalk {
 public:
  CiffWalk(ByteReader& data, bool big_endian) : data_(data), r_{data, big_endian}, out_(data.size()) {}

  std::optional<RawStructure> run(std::uint64_t header) {
    out_.explain(0, header);
    heap(header, data_.size() - header, 0);
    return out_.finish(data_);
  }

 private:
  void heap(std::uint64_t start, std::uint64_t length, std::size_t depth) {
    if (depth > kMaxDepth || ++heaps_ > kMaxDirectories || length < 6) return out_.fail();
    const std::uint64_t end = start + length;
    const std::uint64_t table = start + r_.u32(end - 4);
    if (table < start || table > end - 6) return out_.fail();
    const std::uint64_t count = r_.u16(table);
    if (count > kMaxEntries || table + 2 + 10 * count > end - 4) return out_.fail();
    out_.explain(table, end - table);
    for (std::uint64_t i = 0; i < count && !out_.failed() && !data_.error(); ++i) {
      const std::uint64_t record = table + 2 + 10 * i;
      const std::uint16_t tag = r_.u16(record);
      if ((tag & 0xC000) != 0) continue;  // the value is kept in the record itself
      const std::uint64_t size = r_.u32(record + 2);
      const std::uint64_t at = start + r_.u32(record + 6);
      if (at > table || size > table - at) return out_.fail();  // a value outside its heap
      const std::uint16_t data_type = tag & 0x3800;
      const std::uint16_t id = tag & 0x3FFF;
      if (data_type == 0x2800 || data_type == 0x3000) heap(at, size, depth + 1);
      else if (id == 0x2007 || id == 0x2008) out_.candidate(at, size);
      else out_.explain(at, size);
    }
  }

  ByteReader& data_;
  OrderedReader r_;
  StructureBuilder out_;
  std::size_t heaps_ = 0;
};

}  // namespace

std::optional<RawStructure> read_ciff_structure(ByteReader& data) {
  if (data.size() < 14) return std::nullopt;
  const std::uint8_t a = data.at(0), b = data.at(1);
  if (a != b || (a != 'I' && a != 'M')) return std::nullopt;
  const OrderedReader r{data, a == 'M'};
  const std::uint64_t header = r.u32(2);
  if (header < 14 || header >= data.size()) return std::nullopt;
  return CiffWalk(data, a == 'M').run(header);
}

}  // namespace loupewise::preview
