/*
 * Compresses and expands JPEG lossless frames by coding each sample as its difference from a
 * neighbouring one. The encoder runs over the rows twice: the first pass counts difference
 * categories to build a Huffman table for this frame, the second writes the codes through a bit
 * writer. The decoder walks the marker segments, gathering frame header, Huffman tables and
 * restart interval, and needs the header and the tables it names before the scan. The first scan
 * ends the walk: its samples are rebuilt through a bit reader and the result is returned.
 */
#include "JpegLossless.h"

#include "Error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace Kx::Jpeg {
namespace {

constexpr int kSymbols = 17;  // difference categories 0 to 16
// Bounds what a frame header can make the decoder allocate: 2^28 samples of 16 bits are 512 MiB.
constexpr uint64_t kMaxSamples = uint64_t{1} << 28;

// The number of bits in the magnitude: 0 gives 0, 1 gives 1, -5 gives 3 and -32768 gives 16. Zero
// is handled apart because __builtin_clz is undefined for it.
int Category(int d) {
  unsigned m = static_cast<unsigned>(d < 0 ? -d : d);
  return m ? 32 - __builtin_clz(m) : 0;
}

// ------------------------------------------------------------ Huffman table

struct HuffmanSpec {
  uint8_t bits[17] = {};  // bits[l]: codes of length l
  std::vector<uint8_t> values;
};

// Indexed by category. A size of 0 marks a category that has no code because it does not occur in
// the frame.
struct EncodeTable {
  uint16_t code[kSymbols] = {};
  uint8_t size[kSymbols] = {};
};

// Code lengths from frequencies, limited to 16 bits (T.81 Annex K.2).
HuffmanSpec BuildSpec(const uint64_t (&counts)[kSymbols]) {
  constexpr int n = kSymbols + 1;  // one reserved symbol keeps all-ones codes out
  uint64_t freq[n];
  int codesize[n] = {}, others[n];
  for (int i = 0; i < kSymbols; ++i) freq[i] = counts[i];
  // Ties below go to the higher index, so this symbol with its count of 1 is picked first and ends
  // up among the longest codes. It also gives a frame with a single category a second symbol to
  // merge with, and so a code of one bit.
  freq[kSymbols] = 1;
  // others links the symbols of one subtree into a chain, with -1 at its end.
  std::fill(std::begin(others), std::end(others), -1);
  // Each round merges the two least frequent trees into c1 and walks both chains, since every
  // symbol in them moves one level deeper. When only one tree is left, codesize holds the final
  // depths.
  while (true) {
    int c1 = -1, c2 = -1;
    for (int i = 0; i < n; ++i)
      if (freq[i] && (c1 < 0 || freq[i] <= freq[c1])) c1 = i;
    for (int i = 0; i < n; ++i)
      if (freq[i] && i != c1 && (c2 < 0 || freq[i] <= freq[c2])) c2 = i;
    if (c2 < 0) break;
    freq[c1] += freq[c2];
    freq[c2] = 0;
    ++codesize[c1];
    while (others[c1] >= 0) {
      c1 = others[c1];
      ++codesize[c1];
    }
    others[c1] = c2;
    ++codesize[c2];
    while (others[c2] >= 0) {
      c2 = others[c2];
      ++codesize[c2];
    }
  }
  // Eighteen symbols can reach a depth of 17 at most, so the array has room to spare.
  int bits[40] = {};
  for (int i = 0; i < n; ++i)
    if (codesize[i]) ++bits[codesize[i]];
  // Shortens codes above 16 bits without changing the code space used. Of a pair at length i, one
  // symbol takes over their common prefix at i - 1. The other shares the place of a code at length
  // j, which splits into two codes of j + 1.
  for (int i = 39; i > 16; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  int i = 16;
  while (bits[i] == 0) --i;
  bits[i] -= 1;  // drop the reserved symbol
  HuffmanSpec spec;
  for (int l = 1; l <= 16; ++l) spec.bits[l] = static_cast<uint8_t>(bits[l]);
  // Sorted by the lengths before limiting. Only the order matters: MakeEncodeTable hands out the
  // limited lengths along this list, so the more frequent symbols still get the shorter codes.
  for (int size = 1; size < 40; ++size)
    for (int s = 0; s < kSymbols; ++s)
      if (codesize[s] == size) spec.values.push_back(static_cast<uint8_t>(s));
  return spec;
}

// Canonical codes: they count up within a length and double when moving to the next. With one code
// of length 1 and one of length 2 this gives 0 and then 10. BuildDecodeTable follows the same
// rule, so only the counts and the symbols need to be stored.
EncodeTable MakeEncodeTable(const HuffmanSpec& spec) {
  EncodeTable t;
  uint32_t code = 0;
  size_t k = 0;
  for (int l = 1; l <= 16; ++l) {
    for (int i = 0; i < spec.bits[l]; ++i, ++k) {
      t.code[spec.values[k]] = static_cast<uint16_t>(code++);
      t.size[spec.values[k]] = static_cast<uint8_t>(l);
    }
    code <<= 1;
  }
  return t;
}

// ------------------------------------------------------------ encoding

// Bytes gather in a small block of its own and go to the vector a block at
// a time; four at once where none needs stuffing.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  ~BitWriter() { Flush(); }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;
  // value must have no bits set above count. Fewer than 32 bits wait between calls, and a code of
  // 16 bits with 15 extra bits adds 31, so the accumulator never holds more than 62 live bits.
  void Put(uint32_t value, int count) {
    acc_ = (acc_ << count) | value;
    bits_ += count;
    if (bits_ >= 32) DrainWord();
  }
  void Finish() {
    // Fills the last byte with 1 bits: 13 waiting bits get 3 more and leave as two bytes. This
    // must run before the end marker is appended to the same vector, or the bytes still in the
    // block would land behind it.
    int pad = (8 - bits_ % 8) % 8;
    acc_ = (acc_ << pad) | ((1u << pad) - 1);
    bits_ += pad;
    while (bits_ >= 8) {
      bits_ -= 8;
      PutByte(static_cast<uint8_t>(acc_ >> bits_));
    }
    Flush();
  }

 private:
  static constexpr size_t kBlock = 4096;

  void DrainWord() {
    bits_ -= 32;
    // Takes the oldest 32 bits. Bits already written stay above them in the accumulator and are
    // cut off by the cast.
    const auto word = static_cast<uint32_t>(acc_ >> bits_);
    // A byte of 0xFF is a zero byte in ~word, and subtracting 1 from it borrows into its top bit.
    // For 0x12FF3456 the result is 0x00800000, so the word goes out byte by byte.
    if (((~word - 0x01010101u) & word & 0x80808080u) == 0) {  // no 0xFF byte
      block_[used_] = static_cast<uint8_t>(word >> 24);
      block_[used_ + 1] = static_cast<uint8_t>(word >> 16);
      block_[used_ + 2] = static_cast<uint8_t>(word >> 8);
      block_[used_ + 3] = static_cast<uint8_t>(word);
      used_ += 4;
    } else {
      for (int shift = 24; shift >= 0; shift -= 8) PutByte(static_cast<uint8_t>(word >> shift));
    }
    if (used_ >= kBlock) Flush();
  }
  void PutByte(uint8_t byte) {
    block_[used_++] = byte;
    // The zero tells a decoder that the 0xFF is data and not the start of a marker;
    // BitReader::Fill removes it again.
    if (byte == 0xFF) block_[used_++] = 0;
  }
  void Flush() {
    out_->insert(out_->end(), block_, block_ + used_);
    used_ = 0;
  }

  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  size_t used_ = 0;
  // used_ is at most 4095 when a word arrives, and four 0xFF bytes with their zeros add 8, which
  // makes 4103.
  uint8_t block_[kBlock + 16];  // a word of stuffed bytes past the block fits
};

void Marker(std::vector<uint8_t>* out, uint8_t m) { out->insert(out->end(), {0xFF, m}); }
// High byte first, the order that Parser::Word reads.
void Word(std::vector<uint8_t>* out, uint32_t w) {
  out->push_back(static_cast<uint8_t>(w >> 8));
  out->push_back(static_cast<uint8_t>(w));
}

// The prediction differences of row y, first-order prediction from the left
// (the first sample of a row from the one above it).
template <class T>
void RowDifferences(const T* s, const FrameInfo& f, size_t y, int16_t* d) {
  const size_t nc = f.components, row = size_t{f.width} * nc;
  // The middle of the sample range, for example 2048 at 12 bits. The decoder starts from the same
  // value.
  const int initial = 1 << (f.precision - 1);
  const T* line = s + y * row;
  for (size_t c = 0; c < nc; ++c) {
    int predicted = y == 0 ? initial : (line - row)[c];
    // Differences wrap modulo 2^16, so 65535 - 0 becomes -1. The decoder adds modulo 2^16 as well
    // and gets 65535 back.
    d[c] = static_cast<int16_t>(static_cast<uint16_t>(line[c] - predicted));
  }
  // Stepping back by nc compares a sample with the same component of the pixel to its left: in a
  // three-component row, index 3 is predicted from index 0.
  for (size_t i = nc; i < row; ++i) d[i] = static_cast<int16_t>(static_cast<uint16_t>(line[i] - line[i - nc]));
}

template <class T>
HRESULT Encode(const T* samples, const FrameInfo& f, std::vector<uint8_t>* out) {
  // Width and height must fit the 16-bit fields of the frame header. The sample values are not
  // checked here; they must fit the precision, because DecodeLossless refuses samples above it.
  if (f.width == 0 || f.height == 0 || f.width > 65535 || f.height > 65535 ||
      (f.components != 1 && f.components != 3) || f.precision < 2 || f.precision > 16 ||
      (sizeof(T) == 1 && f.precision > 8))
    return Fail(E_INVALIDARG, "A JPEG lossless frame of %u x %u, %u components, %u bits cannot be made.",
                f.width, f.height, f.components, f.precision);
  const size_t count = size_t{f.width} * f.height * f.components;
  try {
    // The differences are made again for the second pass, a row at a time:
    // cheaper than keeping a frame of them.
    const size_t rowLength = size_t{f.width} * f.components;
    std::vector<int16_t> diffs(rowLength);
    // A difference of 32768 (mod 2^16) reads as -32768 here; both are category 16.
    uint32_t tally[kSymbols] = {};  // a frame holds fewer than 2^32 samples
    for (size_t y = 0; y < f.height; ++y) {
      RowDifferences(samples, f, y, diffs.data());
      for (int16_t d : diffs) ++tally[Category(d)];
    }
    uint64_t counts[kSymbols] = {};
    std::copy(std::begin(tally), std::end(tally), std::begin(counts));
    HuffmanSpec spec = BuildSpec(counts);
    EncodeTable table = MakeEncodeTable(spec);

    out->clear();
    // Only a guess at the compressed size; the vector grows past it when needed.
    out->reserve(count * (f.precision + 7) / 8 / 2 + 1024);
    Marker(out, 0xD8);  // SOI
    Marker(out, 0xC3);  // SOF3: lossless, Huffman
    // The length counts its own two bytes: 11 for one component, 17 for three.
    Word(out, 8 + 3 * f.components);
    out->push_back(static_cast<uint8_t>(f.precision));
    Word(out, f.height);
    Word(out, f.width);
    out->push_back(static_cast<uint8_t>(f.components));
    // Identifiers count from 1, and 0x11 means no subsampling. The decoder insists on that value
    // and on the same component order in the scan.
    for (uint32_t c = 0; c < f.components; ++c) out->insert(out->end(), {uint8_t(c + 1), 0x11, 0});
    Marker(out, 0xC4);  // DHT
    Word(out, 2 + 1 + 16 + spec.values.size());
    // Table 0, the only one written. The zero selectors in the scan header point all components to
    // it.
    out->push_back(0x00);
    out->insert(out->end(), spec.bits + 1, spec.bits + 17);
    out->insert(out->end(), spec.values.begin(), spec.values.end());
    Marker(out, 0xDA);  // SOS
    Word(out, 6 + 2 * f.components);
    out->push_back(static_cast<uint8_t>(f.components));
    for (uint32_t c = 0; c < f.components; ++c) out->insert(out->end(), {uint8_t(c + 1), 0x00});
    out->insert(out->end(), {1, 0, 0});  // predictor 1, Se 0, Ah 0 Al 0

    // Category 16 carries no extra bits; 0 has none to carry.
    uint32_t codes[kSymbols];
    uint8_t lengths[kSymbols], extraBits[kSymbols];
    for (int c = 0; c < kSymbols; ++c) {
      extraBits[c] = static_cast<uint8_t>(c == 16 ? 0 : c);
      codes[c] = uint32_t{table.code[c]} << extraBits[c];
      lengths[c] = static_cast<uint8_t>(table.size[c] + extraBits[c]);
    }
    BitWriter w(out);
    for (size_t y = 0; y < f.height; ++y) {
      // Must give the same differences as the counting pass, since a category that was not counted
      // has no code.
      RowDifferences(samples, f, y, diffs.data());
      for (int16_t d : diffs) {
        const int c = Category(d);
        // Negative differences are stored less one in the low bits: -5 becomes -6, whose low three
        // bits are 010. The leading 0 marks it as negative, as positive values of a category start
        // with 1.
        const uint32_t extra = static_cast<uint32_t>(d < 0 ? d - 1 : d) & ((1u << extraBits[c]) - 1);
        w.Put(codes[c] | extra, lengths[c]);
      }
    }
    w.Finish();
    Marker(out, 0xD9);  // EOI
  } catch (const std::bad_alloc&) {
    return Fail(E_OUTOFMEMORY);
  }
  return S_OK;
}

// ------------------------------------------------------------ decoding

HRESULT Corrupt(const char* why) { return Fail(E_INVALIDARG, "The JPEG lossless data is not valid: %s.", why); }

struct DecodeTable {
  bool present = false;
  // Fast lookup of codes up to 9 bits: symbol and length, 0 length = slow path.
  std::array<uint8_t, 512> fastSymbol{};
  std::array<uint8_t, 512> fastLength{};
  // The slow path's view of the table: for each length the largest code (-1 for none), the place
  // of its first symbol in values, and the smallest code.
  int32_t maxcode[18] = {};
  int32_t valptr[17] = {};
  int32_t mincode[17] = {};
  std::vector<uint8_t> values;
};

// The whole table against the code space and its symbols against the
// categories, before anything is built from it: a table with more codes of a
// length than the shorter codes leave room for would fill lookup entries that
// do not exist.
HRESULT CheckHuffmanTable(const uint8_t* bits, const uint8_t* values, size_t nvalues) {
  uint32_t code = 0;
  for (int l = 1; l <= 16; ++l) {
    // code is the first free code of this length, and adding the count must not pass 2^l. Three
    // codes of length 1 give 3 > 2 and are refused; two are accepted but leave no room for longer
    // ones.
    code += bits[l - 1];
    if (code > (1u << l)) return Corrupt("a Huffman table has more codes than fit");
    code <<= 1;
  }
  for (size_t i = 0; i < nvalues; ++i)
    if (values[i] > 16) return Corrupt("a Huffman table holds a category above 16");
  return S_OK;
}

// From a table that CheckHuffmanTable accepted.
void BuildDecodeTable(const uint8_t* bits, const uint8_t* values, size_t nvalues, DecodeTable* t) {
  t->values.assign(values, values + nvalues);
  uint32_t code = 0;
  size_t k = 0;
  // A later segment may define the same table again, so old entries must go. Clearing the lengths
  // is enough, as a symbol is read only where its length is not 0.
  t->fastLength.fill(0);
  for (int l = 1; l <= 16; ++l) {
    t->valptr[l] = static_cast<int32_t>(k);
    t->mincode[l] = static_cast<int32_t>(code);
    for (int i = 0; i < bits[l - 1]; ++i, ++k, ++code) {
      if (l <= 9) {
        // A short code owns each 9-bit pattern that begins with it. Code 5 of length 7 fills the
        // four entries 20 to 23.
        uint32_t first = code << (9 - l), n = 1u << (9 - l);
        for (uint32_t j = 0; j < n; ++j) {
          t->fastSymbol[first + j] = values[k];
          t->fastLength[first + j] = static_cast<uint8_t>(l);
        }
      }
    }
    t->maxcode[l] = bits[l - 1] ? static_cast<int32_t>(code - 1) : -1;
    code <<= 1;
  }
  t->maxcode[17] = 0x7FFFFFFF;
  t->present = true;
}

// Keeps the unread bits at the low end of a 64-bit accumulator. Past a marker or the end of the
// data it supplies zero bytes and counts them, so the decoding loops need no check per bit and ask
// PaddingUsed afterwards.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  // At least n (up to 32) bits ready for Peek16, Skip and Get.
  void Ensure(int n) {
    while (bits_ < n) Fill();
  }
  // Needs 16 bits ready, otherwise the shift count is negative; DecodeSymbol relies on its
  // caller's Ensure for that.
  uint32_t Peek16() const { return static_cast<uint32_t>(acc_ >> (bits_ - 16)) & 0xFFFF; }
  void Skip(int n) { bits_ -= n; }
  uint32_t Get(int n) {
    bits_ -= n;
    return static_cast<uint32_t>(acc_ >> bits_) & ((1u << n) - 1);
  }
  // Bits taken beyond the entropy-coded data: the stream was truncated.
  int64_t PaddingUsed() const { return static_cast<int64_t>(padded_) * 8 - bits_; }
  // The coded data ended with a marker (EOI), not with the end of the data.
  bool EndsAtMarker() const {
    // If Fill has already met the end, marker_ has the answer. Otherwise the reader stopped short
    // of it, and the next bytes must be a run of 0xFF followed by something other than a stuffed
    // zero.
    if (marker_) return marker_ > 0;
    const uint8_t* q = p_;
    if (q >= end_ || *q != 0xFF) return false;
    while (q < end_ && *q == 0xFF) ++q;
    return q < end_ && *q != 0;
  }
  // At a restart marker: drop the partial byte (and what was read past the
  // marker) and expect RSTn.
  bool Restart(int expected) {
    // Has to come before the counters are cleared: padding already used means that the interval
    // ended before its samples did.
    if (PaddingUsed() > 0) return false;
    bits_ = 0;
    acc_ = 0;
    padded_ = 0;
    // Fill may not have reached the marker yet, in which case it must be the next thing in the
    // data.
    if (marker_ == 0) {
      if (p_ >= end_ || *p_ != 0xFF) return false;
      while (p_ < end_ && *p_ == 0xFF) ++p_;
      if (p_ >= end_) return false;
      marker_ = *p_++;
    }
    if (marker_ != 0xD0 + expected) return false;
    // Back to 0, so that Fill reads the next interval instead of adding padding.
    marker_ = 0;
    return true;
  }


 private:
  void Fill() {
    // Four bytes at once while none of them can start a marker or a stuffing.
    if (marker_ == 0 && end_ - p_ >= 4 && bits_ <= 32 && p_[0] != 0xFF && p_[1] != 0xFF && p_[2] != 0xFF &&
        p_[3] != 0xFF) {
      acc_ = (acc_ << 32) | (uint32_t{p_[0]} << 24) | (uint32_t{p_[1]} << 16) | (uint32_t{p_[2]} << 8) | p_[3];
      bits_ += 32;
      p_ += 4;
      return;
    }
    uint8_t byte = 0;
    if (marker_ == 0 && p_ < end_) {
      byte = *p_++;
      // FF 00 yields the data byte 0xFF. FF D9 sets marker_ to 0xD9 and yields a zero that counts
      // as padding.
      if (byte == 0xFF) {
        while (p_ < end_ && *p_ == 0xFF) ++p_;
        if (p_ < end_ && *p_ == 0) {
          ++p_;
        } else {
          marker_ = p_ < end_ ? *p_++ : -1;  // a marker ends the coded data; -1: the data did
          byte = 0;
          ++padded_;
        }
      }
    } else {
      ++padded_;
    }
    acc_ = (acc_ << 8) | byte;
    bits_ += 8;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  uint32_t padded_ = 0;
  int marker_ = 0;
};

inline int DecodeSymbol(BitReader& r, const DecodeTable& t) {
  uint32_t peek = r.Peek16();
  // The top 9 of the 16 bits index the fast table. A length of 0 there means a longer code or none
  // at all, so the search below can start at 10.
  uint32_t fast = peek >> 7;
  if (t.fastLength[fast]) {
    r.Skip(t.fastLength[fast]);
    return t.fastSymbol[fast];
  }
  for (int l = 10; l <= 16; ++l) {
    int32_t code = static_cast<int32_t>(peek >> (16 - l));
    if (t.maxcode[l] >= 0 && code <= t.maxcode[l] && code >= t.mincode[l]) {
      r.Skip(l);
      // The distance from the smallest code of this length, added to the place of its first
      // symbol. With valptr 5 and mincode 1020, code 1022 gives index 7.
      size_t index = static_cast<size_t>(t.valptr[l] + code - t.mincode[l]);
      return index < t.values.size() ? t.values[index] : -1;
    }
  }
  return -1;
}

// pos never passes size, which keeps the subtraction in Has from wrapping. Word does not check by
// itself, so two bytes must be known to be there before it is called.
struct Parser {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool Has(size_t n) const { return n <= size - pos; }
  uint32_t Word() {
    uint32_t w = (uint32_t{data[pos]} << 8) | data[pos + 1];
    pos += 2;
    return w;
  }
};

}  // namespace

HRESULT EncodeLossless(const uint8_t* samples, const FrameInfo& frame, std::vector<uint8_t>* out) {
  return Encode(samples, frame, out);
}

HRESULT EncodeLossless(const uint16_t* samples, const FrameInfo& frame, std::vector<uint8_t>* out) {
  return Encode(samples, frame, out);
}

// frame is written only on success, while samples may hold a partly decoded image after a failure.
HRESULT DecodeLossless(const uint8_t* data, size_t size, const FrameInfo* expected, FrameInfo* frame,
                       std::vector<uint16_t>* samples) {
  Parser p{data, size};
  if (!p.Has(2) || data[0] != 0xFF || data[1] != 0xD8) return Corrupt("no start of image");
  p.pos = 2;
  DecodeTable tables[4];
  FrameInfo f;
  uint8_t componentIds[4] = {};
  bool haveFrame = false;
  uint32_t restartInterval = 0;
  while (true) {
    // Markers may be preceded by fill bytes.
    if (!p.Has(2) || data[p.pos] != 0xFF) return Corrupt("a marker is missing");
    while (p.Has(1) && data[p.pos] == 0xFF) ++p.pos;
    if (!p.Has(1)) return Corrupt("the data ends inside a marker");
    uint8_t marker = data[p.pos++];
    if (marker == 0xD9) return Corrupt("no scan before the end of image");
    // These markers stand alone without a length field, so reading one would take the following
    // bytes for a length.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (!p.Has(2)) return Corrupt("a segment is cut short");
    uint32_t length = p.Word();
    if (length < 2 || !p.Has(length - 2)) return Corrupt("a segment runs past the end");
    // The length includes its own two bytes, which Word has already passed.
    size_t segmentEnd = p.pos + length - 2;
    switch (marker) {
      case 0xC3: {
        if (haveFrame) return Corrupt("two frame headers");
        if (length < 8) return Corrupt("a short frame header");
        f.precision = data[p.pos++];
        f.height = p.Word();
        f.width = p.Word();
        f.components = data[p.pos++];
        if (f.precision < 2 || f.precision > 16) return Corrupt("a precision outside 2 to 16 bits");
        if (f.width == 0 || f.height == 0) return Corrupt("an empty frame");
        if (f.components < 1 || f.components > 4) return Corrupt("an unsupported number of components");
        // With this settled the component loop stays inside the segment: three components need
        // exactly 17 bytes.
        if (length != 8 + 3 * f.components) return Corrupt("a frame header of the wrong length");
        // Multiplied in 64 bits, because 65535 x 65535 x 4 does not fit in 32.
        if (uint64_t{f.width} * f.height * f.components > kMaxSamples) return Corrupt("a frame too large to decode");
        // A lower precision than expected is accepted, a higher one is not.
        if (expected && (f.width != expected->width || f.height != expected->height ||
                         f.components != expected->components || f.precision > expected->precision))
          return Fail(E_INVALIDARG, "The JPEG frame of %u x %u, %u components, %u bits does not match the image.",
                      f.width, f.height, f.components, f.precision);
        for (uint32_t c = 0; c < f.components; ++c) {
          componentIds[c] = data[p.pos];
          if (data[p.pos + 1] != 0x11) return Corrupt("subsampled components");
          p.pos += 3;
        }
        haveFrame = true;
        break;
      }
      case 0xC4:
        // Every table of the segment is checked before one is built.
        for (bool build : {false, true}) {
          // One segment may hold several tables, each with a class byte, 16 counts and as many
          // symbols as the counts add up to.
          for (size_t at = p.pos; at < segmentEnd;) {
            if (segmentEnd - at < 17) return Corrupt("a short Huffman table");
            uint8_t classId = data[at++];
            if ((classId >> 4) != 0 || (classId & 0x0F) > 3) return Corrupt("a Huffman table of the wrong class");
            const uint8_t* bits = data + at;
            at += 16;
            size_t n = 0;
            for (int i = 0; i < 16; ++i) n += bits[i];
            if (n > 256 || n > segmentEnd - at) return Corrupt("a Huffman table runs past its segment");
            if (build) BuildDecodeTable(bits, data + at, n, &tables[classId & 0x0F]);
            else if (HRESULT hr = CheckHuffmanTable(bits, data + at, n); FAILED(hr)) return hr;
            at += n;
          }
        }
        break;
      case 0xDD:
        if (length != 4) return Corrupt("a restart interval segment of the wrong length");
        // Counted in pixels here, as each step of the scan takes one sample of every component.
        // Zero means no restarts.
        restartInterval = p.Word();
        break;
      case 0xDA: {
        if (!haveFrame) return Corrupt("a scan before the frame header");
        if (length < 6) return Corrupt("a short scan header");
        uint32_t ns = data[p.pos++];
        if (ns != f.components || length != 6 + 2 * ns)
          return Corrupt("a scan that does not hold every component interleaved");
        const DecodeTable* table[4];
        for (uint32_t i = 0; i < ns; ++i) {
          if (data[p.pos] != componentIds[i]) return Corrupt("scan components out of frame order");
          uint32_t td = data[p.pos + 1] >> 4;
          if (td > 3 || !tables[td].present) return Corrupt("a scan names a missing Huffman table");
          table[i] = &tables[td];
          p.pos += 2;
        }
        uint32_t predictor = data[p.pos], pt = data[p.pos + 2] & 0x0F;
        if (predictor < 1 || predictor > 7) return Corrupt("an unknown predictor");
        // Keeps the shift that makes the initial prediction from going negative.
        if (pt >= f.precision) return Corrupt("a point transform beyond the precision");
        p.pos = segmentEnd;
        // The lambda's result is returned at once, so a stream is decoded up to its first scan and
        // later segments are not looked at.
        return [&]() -> HRESULT {
          const size_t nc = f.components, row = size_t{f.width} * nc;
          const size_t count = row * f.height;
          // Every sample takes a code of at least one bit: a frame the data
          // cannot hold is refused before its samples are allocated.
          if (count > uint64_t{size - p.pos} * 8) return Corrupt("the coded data is truncated");
          try {
            samples->assign(count, 0);
          } catch (const std::bad_alloc&) {
            return Fail(E_OUTOFMEMORY);
          }
          uint16_t* out = samples->data();
          BitReader r(data + p.pos, size - p.pos);
          const uint32_t mask = 0xFFFF;
          // Samples are coded already shifted down by pt, so the starting value shrinks too: 12
          // bits with pt 2 start at 512.
          const int initial = 1 << (f.precision - pt - 1);
          uint32_t restartsLeft = restartInterval, nextRestart = 0;
          // One difference: its category, then its extra bits; -1 for a bad code.
          auto nextDifference = [&r](const DecodeTable& t, int* diff) {
            // At most 16 bits of code and 15 extra bits, 31 in all.
            r.Ensure(32);  // the longest code and its extra bits
            int s = DecodeSymbol(r, t);
            if (s < 0) return false;
            if (s == 16) {
              *diff = 32768;
            } else {
              // Undoes the encoder's mapping. In category 3, v = 2 lies below 4 and becomes 2 - 8
              // + 1 = -5, while v = 5 stays 5.
              int v = static_cast<int>(r.Get(s));
              *diff = (s && v < (1 << (s - 1))) ? v - (1 << s) + 1 : v;
            }
            return true;
          };
          // The common stream (first-order prediction, no restarts) on its own path.
          if (predictor == 1 && restartInterval == 0) {
            for (size_t y = 0; y < f.height; ++y) {
              uint16_t* line = out + y * row;
              for (size_t i = 0, c = 0; i < row; ++i) {
                int diff;
                if (!nextDifference(*table[c], &diff)) return Corrupt("a Huffman code that is not in its table");
                int px = i >= nc ? line[i - nc] : y == 0 ? initial : (line - row)[i];
                line[i] = static_cast<uint16_t>((px + diff) & mask);
                if (++c == nc) c = 0;
              }
              // Once per row is enough here: padding lets a truncated row run to its end without
              // reading outside the data, and the row is then refused.
              if (r.PaddingUsed() > 0) return Corrupt("the coded data is truncated");
            }
          }
          size_t intervalRow = 0;  // first line of the scan or of the restart interval
          // The last condition skips this loop when the path above has already filled the frame.
          for (size_t y = 0; y < f.height && !(predictor == 1 && restartInterval == 0); ++y) {
            uint16_t* line = out + y * row;
            const uint16_t* above = y ? line - row : nullptr;
            for (size_t x = 0; x < f.width; ++x) {
              if (restartInterval && restartsLeft == 0) {
                // With a width of 512, an interval of 1024 passes, but 1000 runs out at x = 488 of
                // the second row and is refused.
                if (x != 0) return Corrupt("restart intervals that are not whole lines");
                if (!r.Restart(static_cast<int>(nextRestart))) return Corrupt("a restart marker is missing");
                // Restart markers are numbered 0 to 7 and then start again.
                nextRestart = (nextRestart + 1) & 7;
                restartsLeft = restartInterval;
                // Prediction starts afresh after a restart, so this row is treated like the first
                // one of the frame.
                intervalRow = y;
              }
              if (restartInterval) --restartsLeft;
              const bool firstLine = y == intervalRow;
              for (size_t c = 0; c < nc; ++c) {
                int diff;
                if (!nextDifference(*table[c], &diff)) return Corrupt("a Huffman code that is not in its table");
                const size_t i = x * nc + c;
                int px;
                // The first line predicts from the left whatever the predictor. Row 0 is always
                // such a line, so the null above is never read.
                if (firstLine) {
                  px = x == 0 ? initial : line[i - nc];
                } else if (x == 0) {
                  // The first column has no left neighbour and uses the sample above for all
                  // predictors.
                  px = above[i];
                } else {
                  int ra = line[i - nc], rb = above[i], rc = above[i - nc];
                  switch (predictor) {
                    case 1: px = ra; break;
                    case 2: px = rb; break;
                    case 3: px = rc; break;
                    case 4: px = ra + rb - rc; break;
                    // The difference may be negative and the shift rounds down: ra 10, rb 4 and rc
                    // 9 give 10 + (-5 >> 1) = 7.
                    case 5: px = ra + ((rb - rc) >> 1); break;
                    case 6: px = rb + ((ra - rc) >> 1); break;
                    default: px = (ra + rb) >> 1; break;
                  }
                }
                line[i] = static_cast<uint16_t>((px + diff) & mask);
              }
              if (r.PaddingUsed() > 0) return Corrupt("the coded data is truncated");
            }
          }
          if (!r.EndsAtMarker()) return Corrupt("the coded data is truncated");
          // Done only now, because prediction works on the unshifted values of the neighbours.
          if (pt)
            for (uint16_t& v : *samples) v = static_cast<uint16_t>(v << pt);
          if (f.precision < 16) {
            // Sums wrap at 16 bits and not at the precision, so damaged data can produce values
            // above it, such as 5000 in a 12-bit frame whose limit is 4095.
            uint16_t limit = static_cast<uint16_t>((1u << f.precision) - 1);
            for (uint16_t v : *samples)
              if (v > limit) return Corrupt("samples above the precision");
          }
          *frame = f;
          return S_OK;
        }();
      }
      default:
        // The other frame types use a coding that this decoder does not read. Of the excluded
        // codes, 0xC4 is the Huffman table segment handled above; 0xC8 and 0xCC are not frame
        // headers and are skipped by their length.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
          return Corrupt("not a lossless Huffman frame");
        break;  // application and comment segments
    }
    p.pos = segmentEnd;
  }
}

}  // namespace Kx::Jpeg
