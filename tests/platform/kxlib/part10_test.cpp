/*
 * Checks DICOM Part 10 writing and reading in two ways: by round trip and with byte streams built
 * by hand. For a round trip, Encode writes a dataset to a sample file and returns its bytes,
 * Decode reads them from memory through a GuardedBuffer, and ExpectSameContent compares the two
 * datasets. A test picks another transfer syntax by setting (0002,0010) before it encodes. For
 * malformed input, Header supplies a valid start and Put appends the faulty elements. The last
 * tests cut or alter the bytes of a written file and run the reader over each result.
 */
#include "GuardedBuffer.h"
#include "KxTestKit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace kxtest;

namespace {

constexpr const char* kInstance = "1.2.826.0.1.3680043.10.1435.4.20261226.1";

// The bytes go through a real file, which stays on disk until a test deletes it. A failed write is
// recorded with EXPECT, so ReadBytes still runs and the calling test continues.
std::vector<uint8_t> Encode(const Dataset& ds, const std::string& name) {
  std::string path = SamplePath(name);
  EXPECT_EQ(Kx_WriteDicomFile(ds.get(), path.c_str()), S_OK) << ErrorText();
  return ReadBytes(path);
}

// The buffer is destroyed on return, so callers that go on using the dataset rely on it not
// pointing into the input.
HRESULT Decode(const std::vector<uint8_t>& bytes, Dataset* out) {
  GuardedBuffer guarded(bytes);
  return Kx_ReadDicomMemory(guarded.data(), guarded.size(), out->out());
}

// Every element of a, by text where it has text, equals b's; items recursively.
void ExpectSameContent(const Dataset& a, const Dataset& b, const std::string& where = "") {
  // Equal counts make each index below valid in both datasets. A failed ASSERT leaves only this
  // call: after a mismatch inside an item, the comparison of the outer dataset goes on.
  ASSERT_EQ(a->GetCount(), b->GetCount()) << where;
  for (uint32_t i = 0; i < a->GetCount(); ++i) {
    Element ea, eb;
    a->GetAt(i, ea.out());
    b->GetAt(i, eb.out());
    ASSERT_EQ(ea->GetTag(), eb->GetTag()) << where;
    EXPECT_EQ(ea->GetVR(), eb->GetVR()) << std::hex << ea->GetTag();
    ASSERT_EQ(ea->GetCount(), eb->GetCount()) << std::hex << ea->GetTag();
    for (uint32_t v = 0; v < ea->GetCount(); ++v) {
      // The kind of a's value selects the comparison for both sides; the VR check above covers a
      // difference in type.
      if (ea->GetValueKind() == Kx::ValueKindSequence) {
        Dataset ia, ib;
        ea->GetDataset(v, ia.out());
        eb->GetDataset(v, ib.out());
        // The path grows by one item index a level, so "/1/0" is the first item inside the second
        // item of an outer sequence.
        ExpectSameContent(ia, ib, where + "/" + std::to_string(v));
      } else if (ea->GetValueKind() == Kx::ValueKindBinary) {
        int64_t x = 0, y = 0;
        ea->GetInt64(v, &x);
        eb->GetInt64(v, &y);
        EXPECT_EQ(x, y);
      } else {
        EXPECT_EQ(Text(ea, v), Text(eb, v)) << std::hex << ea->GetTag();
      }
    }
  }
}

TEST(Part10, IntraOralDatasetRoundTrips) {
  Dataset ds = NewIntraOralDataset(kInstance);
  std::vector<uint8_t> bytes = Encode(ds, "kxlib_intraoral_noimage.dcm");
  // 128 bytes of preamble and 4 of "DICM" make 132. The ASSERT also keeps the memcmp below inside
  // the vector.
  ASSERT_GT(bytes.size(), 132u);
  EXPECT_EQ(std::memcmp(bytes.data() + 128, "DICM", 4), 0);
  Dataset back;
  ASSERT_EQ(Decode(bytes, &back), S_OK) << ErrorText();
  ExpectSameContent(ds, back);
}

TEST(Part10, EveryKindOfValueRoundTrips) {
  Dataset ds = NewIntraOralDataset(kInstance);
  Element ss = Add(ds, 0x00281041);
  ss->Clear();
  // A signed 16-bit value: read back as unsigned, -1 would turn into 65535.
  ss->SetInt64(0, -1);
  Element ul = Add(ds, 0x00041400);
  // Above 2147483647 but below 2^32: read back as a signed 32-bit number it would become
  // -294967296.
  ul->SetInt64(0, 4000000000);
  Element ds2 = Add(ds, 0x00280030);
  ds2->SetDouble(0, 0.0254);
  // A DS value is decimal text of at most 16 bytes, so 1/3 has to be rounded. The final comparison
  // is between the two elements, not with 1.0 / 3.0, so that rounding is no mismatch.
  ds2->SetDouble(1, 1.0 / 3.0);
  Element ow = Add(ds, 0x00281201);
  ow->SetCount(3);
  // Only the last of the three words is set; the first two keep what SetCount gave them and are
  // compared as well.
  ow->SetInt64(2, 0xBEEF);
  SetText(ds, 0x00090010, "KXLIB TEST");  // private creator
  Element un = Add(ds, 0x00091001);        // private, unknown: kept as bytes
  un->SetCount(4);                         // odd byte counts are padded to even ones
  un->SetInt64(0, 7);
  Element nested = Add(ds, 0x00082112);
  Dataset item = NewDataset();
  Element inner = Add(item, 0x00082218);
  Dataset innerItem = NewDataset();
  SetText(innerItem, 0x00080100, "T-D1217");
  // Two levels of sequence: item 0 of the outer one holds a sequence whose only item holds a text,
  // which takes ExpectSameContent through two recursions.
  inner->SetDataset(0, innerItem.get());
  nested->SetDataset(0, item.get());
  Dataset empty = NewDataset();
  // An item without elements still counts as an item, so the outer sequence must come back with
  // two.
  nested->SetDataset(1, empty.get());
  Add(ds, 0x00100010);  // present without a value
  std::vector<uint8_t> bytes = Encode(ds, "kxlib_values.dcm");
  Dataset back;
  ASSERT_EQ(Decode(bytes, &back), S_OK) << ErrorText();
  ExpectSameContent(ds, back);
}

TEST(Part10, ImplicitLittleEndianIsWrittenAndRead) {
  Dataset ds = NewIntraOralDataset(kInstance);
  // Implicit VR little endian stores no VR in the stream. The reader has to derive it from the
  // tag, and the VR comparison in ExpectSameContent checks that it does.
  SetText(ds, 0x00020010, "1.2.840.10008.1.2");
  std::vector<uint8_t> bytes = Encode(ds, "kxlib_implicit.dcm");
  Dataset back;
  ASSERT_EQ(Decode(bytes, &back), S_OK) << ErrorText();
  ExpectSameContent(ds, back);
}

TEST(Part10, AFailedWriteKeepsTheFileThatWasThere) {
  std::string path = SamplePath("kept.dcm");
  Dataset ds = NewIntraOralDataset(kInstance);
  ASSERT_EQ(Kx_WriteDicomFile(ds.get(), path.c_str()), S_OK);
  std::vector<uint8_t> before = ReadBytes(path);
  // An empty dataset cannot be written, so this write fails while a good file already stands at
  // the path.
  Dataset unwritable = NewDataset();
  EXPECT_LT(Kx_WriteDicomFile(unwritable.get(), path.c_str()), 0);
  // Comparing the whole content also catches a file that was truncated or partly rewritten before
  // the write failed.
  EXPECT_EQ(ReadBytes(path), before);
  DeleteFileA(path.c_str());
  EXPECT_LT(Kx_WriteDicomFile(ds.get(), "Z:\\no such folder\\x.dcm"), 0);
}

TEST(Part10, MissingIdentityOrUnknownSyntaxIsRefused) {
  // A patient name alone does not identify an object, so the writer must refuse before any
  // transfer syntax matters.
  Dataset ds = NewDataset();
  SetText(ds, 0x00100010, "Doe^Jane");
  EXPECT_EQ(Kx_WriteDicomFile(ds.get(), SamplePath("refused.dcm").c_str()), E_INVALIDARG);
  // The second case starts from a complete dataset, which leaves the transfer syntax as the only
  // reason to refuse.
  ds = NewIntraOralDataset(kInstance);
  SetText(ds, 0x00020010, "1.2.840.10008.1.2.4.80");
  EXPECT_EQ(Kx_WriteDicomFile(ds.get(), SamplePath("refused.dcm").c_str()), E_INVALIDARG);
  // The message has to name the refused UID, so that a caller can tell which syntax was asked for.
  EXPECT_NE(ErrorText().find("1.2.840.10008.1.2.4.80"), std::string::npos);
  // Clears up should a write have gone through after all; without a file the call merely fails,
  // and its result is ignored.
  DeleteFileA(SamplePath("refused.dcm").c_str());
}

// ------------------------------------------------------------ hostile input

std::vector<uint8_t> Header(const std::string& syntax = "1.2.840.10008.1.2.1") {
  // Builds the shortest start these tests need: a zero preamble, the "DICM" mark and one file meta
  // element, (0002,0010), in explicit VR little endian. What a test appends after it is the data
  // set.
  std::vector<uint8_t> b(128, 0);
  b.insert(b.end(), {'D', 'I', 'C', 'M'});
  std::string uid = syntax;
  // DICOM values have even length and a UID is padded with a null: the default syntax has 19
  // characters and is stored as 20.
  if (uid.size() % 2) uid += '\0';
  // UI takes a two-byte length. Its high byte is fixed at 0, so the padded UID must stay below 256
  // bytes.
  uint8_t h[] = {2, 0, 0x10, 0, 'U', 'I', static_cast<uint8_t>(uid.size()), 0};
  b.insert(b.end(), h, h + 8);
  b.insert(b.end(), uid.begin(), uid.end());
  return b;
}

void Put(std::vector<uint8_t>& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }

// The body appends its bytes to a fresh Header; the name identifies the case in a failure message.
struct HostileCase {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> body;
};

TEST(Part10, HostileInputFailsWithoutReadingOutside) {
  // Numbers are little endian. The first case announces 0x40 = 64 bytes of PN and supplies 2; the
  // second announces 0x7FFFFFF0 bytes, a length that can overflow a signed 32-bit offset when
  // added to it.
  HostileCase cases[] = {
      {"length past the end", [](auto& b) { Put(b, {0x10, 0, 0x10, 0, 'P', 'N', 0x40, 0, 'D', 'o'}); }},
      {"long length past the end",
       [](auto& b) { Put(b, {0x10, 0, 0x10, 0, 'U', 'T', 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'x', 'x'}); }},
      {"unknown VR", [](auto& b) { Put(b, {0x10, 0, 0x10, 0, 'Z', 'Z', 2, 0, 'A', 'B'}); }},
      {"undefined length text", [](auto& b) { Put(b, {0x08, 0, 0x30, 0x10, 'L', 'O', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}); }},
      {"undefined length on a short VR",
       [](auto& b) { Put(b, {0x08, 0, 0x60, 0, 'C', 'S', 0xFF, 0xFF}); }},
      {"sequence without end",
       [](auto& b) {
         // Sequence and item both have undefined length, so each needs a delimiter to end it. The
         // element inside is complete, and then the data stops.
         Put(b, {0x08, 0, 0x18, 0x22, 'S', 'Q', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
         Put(b, {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF});
         Put(b, {0x08, 0, 0x00, 0x01, 'S', 'H', 2, 0, 'A', 'B'});
       }},
      {"nested sequences without end",
       [](auto& b) {
         // Each round opens a sequence and an item in 12 + 8 = 20 bytes, so 4,000 bytes nest 200
         // levels deep and close none of them.
         for (int i = 0; i < 200; ++i) {
           Put(b, {0x08, 0, 0x18, 0x22, 'S', 'Q', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
           Put(b, {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF});
         }
       }},
      {"item longer than its sequence",
       [](auto& b) {
         // The sequence has 8 bytes, just enough for the item header, while the item claims 0x20 =
         // 32 more.
         Put(b, {0x08, 0, 0x18, 0x22, 'S', 'Q', 0, 0, 8, 0, 0, 0});
         Put(b, {0xFE, 0xFF, 0x00, 0xE0, 0x20, 0, 0, 0});
       }},
      {"item tag in the dataset", [](auto& b) { Put(b, {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0}); }},
      {"odd US length", [](auto& b) { Put(b, {0x28, 0, 0x10, 0, 'U', 'S', 3, 0, 1, 2, 3}); }},
      {"bad DS text", [](auto& b) { Put(b, {0x28, 0, 0x53, 0x10, 'D', 'S', 4, 0, 'a', 'b', 'c', 'd'}); }},
      {"element cut in its header", [](auto& b) { Put(b, {0x10, 0, 0x10, 0, 'P'}); }},
      {"fragments without end",
       [](auto& b) {
         // An empty offset table and one 4-byte fragment follow, but no sequence delimiter ends
         // the list.
         Put(b, {0xE0, 0x7F, 0x10, 0, 'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
         Put(b, {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0});
         Put(b, {0xFE, 0xFF, 0x00, 0xE0, 4, 0, 0, 0, 0xFF, 0xD8, 0xFF, 0xD9});
       }},
      {"encapsulated pixel data under a native syntax",
       [](auto& b) {
         // Here the fragment list is closed properly by (FFFE,E0DD). What is wrong is that Header
         // names explicit VR little endian, in which pixel data is not encapsulated.
         Put(b, {0xE0, 0x7F, 0x10, 0, 'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
         Put(b, {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0});
         Put(b, {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0});
       }},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> bytes = Header();
    c.body(bytes);
    Dataset ds;
    // A refusal has three parts: a failing result, no partly filled dataset handed out, and a
    // message.
    EXPECT_LT(Decode(bytes, &ds), 0) << c.name;
    EXPECT_FALSE(ds) << c.name;
    EXPECT_FALSE(ErrorText().empty()) << c.name;
  }
  Dataset ds;
  // 100 bytes end before the "DICM" mark at offset 128 could be reached.
  EXPECT_LT(Decode(std::vector<uint8_t>(100, 0), &ds), 0);
  // This UID is explicit VR big endian. Nothing follows the header, so the syntax itself has to
  // cause the failure.
  std::vector<uint8_t> unsupported = Header("1.2.840.10008.1.2.2");
  EXPECT_LT(Decode(unsupported, &ds), 0);
}

TEST(Part10, FileMetaElementsInsideTheDataSetAreRefused) {
  // Behind the modality, an element of the file meta group names RLE: frames
  // would go to the RLE decoder while the file is explicit VR little endian.
  struct { const char* syntax; std::vector<uint8_t> body; } cases[] = {
      {"1.2.840.10008.1.2.1",
       {0x08, 0, 0x60, 0, 'C', 'S', 2, 0, 'I', 'O',
        0x02, 0, 0x10, 0, 'U', 'I', 20, 0, '1', '.', '2', '.', '8', '4', '0', '.', '1', '0', '0', '0', '8',
        '.', '1', '.', '2', '.', '5', 0}},
      {"1.2.840.10008.1.2",
       {0x08, 0, 0x60, 0, 2, 0, 0, 0, 'I', 'O',
        0x02, 0, 0x10, 0, 'U', 'I', 20, 0, '1', '.', '2', '.', '8', '4', '0', '.', '1', '0', '0', '0', '8',
        '.', '1', '.', '2', '.', '5', 0}},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> bytes = Header(c.syntax);
    bytes.insert(bytes.end(), c.body.begin(), c.body.end());
    Dataset ds;
    EXPECT_LT(Decode(bytes, &ds), 0) << c.syntax;
    EXPECT_FALSE(ds);
    // In the implicit case the element still carries 'U', 'I', 20, 0, which as a four-byte length
    // reads 0x00144955, far past the end. The message must nevertheless be about the tag and its
    // group, not about the length.
    EXPECT_NE(ErrorText().find("(0002,0010)"), std::string::npos) << ErrorText();
    EXPECT_NE(ErrorText().find("file meta"), std::string::npos) << ErrorText();
  }
}

TEST(Part10, NumbersBeyondAnIntegerAreNoIntegers) {
  // Private OD and FD values of 1e30, integral but beyond 64 bits.
  const double big = 1e30;
  auto value = [&](std::vector<uint8_t>& b) {
    // Appends the double's eight bytes as they lie in memory, which on Windows is the
    // little-endian order the stream needs.
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&big), reinterpret_cast<const uint8_t*>(&big) + 8);
  };
  std::vector<uint8_t> bytes = Header();
  // The creator at (0009,0010) reserves the elements (0009,1000) to (0009,10FF), where the two
  // values below lie.
  Put(bytes, {0x09, 0, 0x10, 0, 'L', 'O', 4, 0, 'K', 'X', 'L', 'B'});
  // OD has the long header, with two reserved bytes and a four-byte length; FD below has the short
  // one with a two-byte length. Both announce 8 bytes.
  Put(bytes, {0x09, 0, 0x01, 0x10, 'O', 'D', 0, 0, 8, 0, 0, 0});
  value(bytes);
  Put(bytes, {0x09, 0, 0x02, 0x10, 'F', 'D', 8, 0});
  value(bytes);
  Dataset ds;
  ASSERT_EQ(Decode(bytes, &ds), S_OK) << ErrorText();
  for (uint32_t tag : {0x00091001u, 0x00091002u}) {
    Element e;
    ASSERT_EQ(ds->GetElement(tag, e.out()), S_OK) << std::hex << tag;
    int64_t v = 0;
    // A signed 64-bit integer ends near 9.22e18, and converting a larger double is undefined in
    // C++, so the call has to refuse instead of converting.
    EXPECT_EQ(e->GetInt64(0, &v), E_INVALIDARG) << std::hex << tag << " gave " << std::dec << v;
    double d = 0;
    EXPECT_EQ(e->GetDouble(0, &d), S_OK);
    // Exact equality is right here, as the eight bytes pass through without any arithmetic.
    EXPECT_EQ(d, big);
  }
}

TEST(Part10, EveryTruncationOfAFileIsReadSafely) {
  Dataset ds = NewIntraOralDataset(kInstance);
  std::vector<uint8_t> bytes = Encode(ds, "kxlib_truncation_source.dcm");
  DeleteFileA(SamplePath("kxlib_truncation_source.dcm").c_str());
  size_t failures = 0;
  // Takes each length from 0 to one byte short of the whole file.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    Dataset back;
    HRESULT hr = Decode(prefix, &back);
    // A cut exactly between two elements can read as a shorter dataset, so success is allowed as
    // long as it has no more elements than the source.
    if (FAILED(hr)) ++failures;
    else EXPECT_LT(back->GetCount(), ds->GetCount() + 1);
  }
  EXPECT_GT(failures, bytes.size() / 2);  // most cuts fall inside an element
}

TEST(Part10, DamagedBytesNeverLeadOutsideTheData) {
  Dataset ds = NewIntraOralDataset(kInstance);
  SetText(ds, 0x00020010, "1.2.840.10008.1.2.4.70");
  Ref<Kx::Dicom::IImage> image;
  ASSERT_EQ(ds->CreateImage(6, 5, Kx::PixelFormatGray16, 300, 300, image.out()), S_OK);
  std::vector<uint16_t> pixels(30);
  // The 30 samples climb in steps of 131 from 0 to 29 * 131 = 3799, so neighbouring pixels differ.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 131 % 4096);
  Ref<Kx::IBitmap> frame;
  Kx_CreateBitmapFromMemory(6, 5, Kx::PixelFormatGray16, 300, 300, pixels.data(), 0, frame.out());
  ASSERT_EQ(image->SetFrame(0, frame.get()), S_OK);
  std::vector<uint8_t> bytes = Encode(ds, "kxlib_damage_source.dcm");
  DeleteFileA(SamplePath("kxlib_damage_source.dcm").c_str());
  size_t read = 0;
  // Starts behind the preamble, with the "DICM" mark as the first bytes to be altered.
  for (size_t at = 128; at < bytes.size(); ++at) {
    // 0x00 and 0xFF push length and count bytes to their extremes; the third value flips only the
    // top bit, for instance 0x12 to 0x92.
    for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(bytes[at] ^ 0x80)}) {
      std::vector<uint8_t> damaged = bytes;
      damaged[at] = value;
      Dataset back;
      // Refusing damaged data is a proper outcome; only what still parses goes on to the frame
      // decoder.
      if (FAILED(Decode(damaged, &back))) continue;
      ++read;
      Ref<Kx::Dicom::IImage> again;
      back->GetImage(again.out());
      Ref<Kx::IBitmap> decoded;
      // Neither call's result is checked, because damaged pixel data may decode or fail. The calls
      // are made so that the decoder runs over the altered bytes.
      if (again) again->GetFrame(0, nullptr, 0, decoded.out());
    }
  }
  EXPECT_GT(read, 0u);  // damage inside values still reads
}

}  // namespace
