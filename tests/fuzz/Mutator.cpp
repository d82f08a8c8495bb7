/*
 * Turns seed inputs into broken ones. Make starts a Random from the pass seed and the run number,
 * picks one seed input and applies a few edits in a row, each by MutateOnce or, for text, perhaps
 * by MutateText. Every choice is drawn from that one generator, so adding a draw, reordering draws
 * or changing the size of a table changes the input that a given run number yields.
 */
#include "Mutator.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace fuzz {

namespace {

// Values at the edges of signed and unsigned ranges, such as 0x7F and 0x80; the wider tables below
// follow the same idea.
constexpr uint8_t kBytes[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE, 0x40, 0x20};
constexpr uint16_t kWords[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0xFFFE};
// The last three are sizes of DIB headers: BITMAPINFOHEADER, BITMAPV4HEADER and BITMAPV5HEADER.
constexpr uint32_t kDWords[] = {0,          1,          2,          0x7F,       0x80,       0xFF,
                                0x100,      0xFFFF,     0x10000,    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                0xFFFFFFFE, 0x40000000, 0x20000000, 40,         108,        124};

// Words that mean something to one of the text readers, and the numbers
// at the edges of what they parse.
const char* const kTokens[] = {
    "0", "1", "-1", "2", "2.0", "3", "31", "32", "33", "4294967295", "4294967296", "18446744073709551616",
    "-2147483648", "2147483647", "1e308", "-1e308", "1e-308", "4.9e-324", "nan", "inf", "-inf", "0x10",
    "@", "REFLECTLR", "REFLECTTB", "REFLECTLRTB", "COPY", "SPECIFIED", "ENDDEFINITION", "HUMAN", "ADULT",
    "DECIDUOUS", "VETGENERAL", "FELINE", "CANINE", "EQUINE", "REAL", "INTEGER", "FLIPX", "FLIPY", "FLIPXY",
    "VERSION", "SKULL", "ARM", "LEFT", "RIGHT", "NA", "a", "z", "A", "Z", "65535", "65536", "0.0001", "0.001",
    "0.039", "=", "IMAGEWIDTH=", "IMAGEHEIGHT=", "PIXELSIZEH=", "PIXELSIZEV=", "IMAGEWIDTH=65536",
    "IMAGEHEIGHT=-1", "PIXELSIZEH=0", "PIXELSIZEV=1e-300"};

// Scrambles 64 bits in steps that can each be undone, so different inputs always give different
// results. The added constant keeps 0 from mapping to itself.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Little-endian, like GetU32 below. Bytes past the end are dropped here and read as 0 there, so
// neither leaves the buffer.
void PutU32(Bytes* bytes, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4 && at + i < bytes->size(); ++i) (*bytes)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const Bytes& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) v |= uint32_t{bytes[at + i]} << (8 * i);
  return v;
}

// Runs of white space and of other characters, in order.
std::vector<std::string> SplitRuns(const Bytes& bytes) {
  // No run is empty, and joining them in order gives back the exact input: "a  b" becomes "a", two
  // blanks, "b". MutateText relies on both when it looks at the first character and when it writes
  // the runs back.
  std::vector<std::string> runs;
  for (uint8_t b : bytes) {
    const bool space = std::isspace(b) != 0;
    if (runs.empty() || (std::isspace(static_cast<unsigned char>(runs.back()[0])) != 0) != space) runs.emplace_back();
    runs.back() += static_cast<char>(b);
  }
  return runs;
}

}  // namespace

// The new state is also the result, so the whole sequence follows from the starting value.
uint64_t Random::Next() {
  m_state = Mix(m_state);
  return m_state;
}

// The seeds are held by reference, not copied: the caller's vector must outlive the Mutator and
// stay unchanged while it is in use.
Mutator::Mutator(const std::vector<Bytes>& seeds, bool text, size_t maxSize)
    : m_seeds(seeds), m_text(text), m_maxSize(maxSize) {}

Bytes Mutator::Make(uint64_t seed, uint64_t run) const {
  // Both numbers are mixed so that neighbouring runs start far apart. Without the offset, the two
  // halves would cancel to 0 whenever the seed equals the run number, and all those runs would be
  // alike.
  Random random(Mix(seed) ^ Mix(run + 0x5EED));
  Bytes bytes = m_seeds.empty() ? Bytes() : m_seeds[random.Below(m_seeds.size())];
  // Now and then the seed as it is: the path of a valid file stays covered.
  if (random.OneIn(64)) return bytes;
  // One time in four 1 to 16 edits, otherwise 1 to 4, so most inputs stay close to a valid one.
  const size_t count = random.OneIn(4) ? 1 + random.Below(16) : 1 + random.Below(4);
  for (size_t i = 0; i < count; ++i) {
    if (m_text && random.OneIn(2))
      MutateText(&bytes, random);
    else
      MutateOnce(&bytes, random);
    // Cut after each edit rather than at the end, because a single repeated chunk can add up to 64
    // * 256 = 16384 bytes.
    if (bytes.size() > m_maxSize) bytes.resize(m_maxSize);
  }
  return bytes;
}

// Applies one of 13 equally likely draws; 9 and 10 share a branch, which gives mixing with another
// seed double weight. Edits that need existing bytes leave a too short input as it is, while
// inserting and splicing can also fill an empty one.
void Mutator::MutateOnce(Bytes* bytes, Random& random) const {
  Bytes& b = *bytes;
  const size_t size = b.size();
  switch (random.Below(13)) {
    case 0:
      if (size) b[random.Below(size)] ^= static_cast<uint8_t>(1u << random.Below(8));
      break;
    case 1:
      if (size) b[random.Below(size)] = kBytes[random.Below(std::size(kBytes))];
      break;
    case 2:
      if (size >= 2) {
        // Below(size - 1) ends at size - 2, which leaves room for the second byte.
        const size_t at = random.Below(size - 1);
        const uint16_t v = kWords[random.Below(std::size(kWords))];
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
      }
      break;
    case 3:
      if (size >= 4) PutU32(&b, random.Below(size - 3), kDWords[random.Below(std::size(kDWords))]);
      break;
    case 4:
      SetLengthField(bytes, random);
      break;
    case 5: {
      Bytes insert(1 + random.Below(32));
      for (auto& v : insert) v = static_cast<uint8_t>(random.Next());
      // Below(size + 1) can also yield the end itself, so bytes may be appended.
      b.insert(b.begin() + static_cast<ptrdiff_t>(random.Below(size + 1)), insert.begin(), insert.end());
      break;
    }
    case 6:
      if (size) {
        const size_t from = random.Below(size);
        const size_t length = 1 + random.Below(std::min<size_t>(size - from, 256));
        // Copied out first, since inserting a vector's own range into itself is not allowed.
        Bytes chunk(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(from + length));
        const size_t copies = random.OneIn(8) ? 1 + random.Below(64) : 1;
        const size_t at = random.Below(size + 1);
        for (size_t i = 0; i < copies; ++i) b.insert(b.begin() + static_cast<ptrdiff_t>(at), chunk.begin(), chunk.end());
      }
      break;
    case 7:
      if (size) {
        const size_t from = random.Below(size);
        // Usually up to 16 bytes, one time in four up to all that follows; the length never passes
        // the end.
        const size_t length = 1 + random.Below(std::min<size_t>(size - from, random.OneIn(4) ? size : 16));
        b.erase(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(from + length));
      }
      break;
    case 8:
      b.resize(random.Below(size + 1));
      break;
    case 9:
    case 10:
      if (!m_seeds.empty()) {
        const Bytes& other = m_seeds[random.Below(m_seeds.size())];
        if (other.empty()) break;
        const size_t cut = random.Below(size + 1);
        const size_t from = random.Below(other.size());
        if (random.OneIn(2)) {  // splice: this one's head, the other's tail
          b.resize(cut);
          b.insert(b.end(), other.begin() + static_cast<ptrdiff_t>(from), other.end());
        } else {  // overwrite a range with the other's bytes
          const size_t length = std::min(other.size() - from, 1 + random.Below(64));
          // Stops at the end of the input, so overwriting never makes it grow; a cut at the very
          // end changes nothing.
          for (size_t i = 0; i < length && cut + i < b.size(); ++i) b[cut + i] = other[from + i];
        }
      }
      break;
    case 11:
      for (size_t i = 0, n = 1 + random.Below(8); i < n && size; ++i)
        b[random.Below(size)] = static_cast<uint8_t>(random.Next());
      break;
    default:
      if (size) {
        const size_t at = random.Below(size);
        const int delta = 1 + static_cast<int>(random.Below(16));
        // Wraps within the byte: 250 + 10 is stored as 4, and 3 - 5 as 254.
        b[at] = static_cast<uint8_t>(random.OneIn(2) ? b[at] + delta : b[at] - delta);
      }
      break;
  }
}

// A u32 somewhere in the input taken as a length or count and set just
// past, just short of, or far beyond what it could mean.
void Mutator::SetLengthField(Bytes* bytes, Random& random) const {
  Bytes& b = *bytes;
  if (b.size() < 4) return;
  // Half the time on a multiple of 4, where fields often lie, otherwise anywhere. With 10 bytes
  // that is offset 0 or 4, or any of 0 to 6; either way all 4 bytes fit.
  const size_t at = random.OneIn(2) ? random.Below(b.size() / 4) * 4 : random.Below(b.size() - 3);
  const uint32_t value = GetU32(b, at);
  // The bytes that follow the field: with 10 bytes and a field at 4, 2 are left, so 3 claims one
  // too many. The arithmetic is unsigned, so remaining - 1 wraps to 0xFFFFFFFF when nothing
  // follows.
  const uint32_t remaining = static_cast<uint32_t>(b.size() - at - 4);
  const uint32_t choices[] = {value + 1,  value - 1,  value * 2,        value << 16, 0xFFFFFFFF, 0x80000000,
                              0x7FFFFFFF, remaining,  remaining + 1,    remaining - 1, static_cast<uint32_t>(b.size()),
                              0,          0xFFFF,     0x10000};
  PutU32(&b, at, choices[random.Below(std::size(choices))]);
}

// Splits the text, changes one word or pair of words, and joins it again, so white space between
// untouched words survives exactly.
void Mutator::MutateText(Bytes* bytes, Random& random) const {
  std::vector<std::string> runs = SplitRuns(*bytes);
  std::vector<size_t> words;
  for (size_t i = 0; i < runs.size(); ++i)
    if (!std::isspace(static_cast<unsigned char>(runs[i][0]))) words.push_back(i);
  // One time in 32 the new word is 1000 to 3999 letters long instead of a listed one.
  const std::string token = random.OneIn(32) ? std::string(1000 + random.Below(3000), 'A')
                                             : std::string(kTokens[random.Below(std::size(kTokens))]);
  const size_t pick = words.empty() ? 0 : words[random.Below(words.size())];
  // Without words only the insertion is possible; the other cases index runs by pick, which would
  // be out of range for an empty input.
  switch (words.empty() ? 4 : random.Below(6)) {
    case 0:
      runs[pick] = token;
      break;
    case 1: {  // the value after a key's separator
      const size_t eq = runs[pick].find('=');
      // Keeps the key and replaces what follows: "IMAGEWIDTH=512" with the token "-1" becomes
      // "IMAGEWIDTH=-1". A word without a separator is replaced whole.
      runs[pick] = eq == std::string::npos ? token : runs[pick].substr(0, eq + 1) + token;
      break;
    }
    case 2:
      runs.erase(runs.begin() + static_cast<ptrdiff_t>(pick));
      break;
    case 3:
      // The braces copy the word before the vector moves its elements, so the reference to
      // runs[pick] is not left dangling. "a b" with the first word picked becomes "a a b".
      runs.insert(runs.begin() + static_cast<ptrdiff_t>(pick), {runs[pick], " "});
      break;
    case 4:
      // The blanks keep the token a word of its own wherever it lands.
      runs.insert(runs.begin() + static_cast<ptrdiff_t>(random.Below(runs.size() + 1)), {" ", token, " "});
      break;
    default: {
      // May be the same word as pick, in which case the text stays as it was.
      const size_t other = words[random.Below(words.size())];
      std::swap(runs[pick], runs[other]);
      break;
    }
  }
  bytes->clear();
  for (const std::string& run : runs) bytes->insert(bytes->end(), run.begin(), run.end());
}

}  // namespace fuzz
