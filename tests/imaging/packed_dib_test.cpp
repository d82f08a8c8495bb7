/*
 * Tests the conversion of images to and from packed DIBs, where header, table or masks, and pixel
 * rows follow each other in one block. Import tests build a block byte by byte, hand it over in
 * memory that ends at an unreadable page and look at the resulting image. Export tests copy the
 * global block out, which also frees it, and read bytes at computed offsets. Row order matters:
 * blocks and GetMemoryRow start at the bottom of the picture, GetRow of CKIPImage at the top. The
 * last test checks how an image holder converts between its 8-bit and 16-bit images.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ImageFixtures.h"
#include "imaging/KIPImageHolder.h"
#include "imaging/PackedDIB.h"
#include "support/Translator.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A packed DIB block built by hand: header, table, pixels.
Bytes MakeDib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colors,
              const Bytes& table, const Bytes& pixels, uint32_t headerSize = 40) {
  // Fields go to their fixed offsets in a BITMAPINFOHEADER, and those not written, such as the
  // image size at 20, stay 0. headerSize sets both the size field and the real length, so it must
  // be at least 36 to hold the last field written.
  Bytes b(headerSize, 0);
  auto u32 = [&b](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  auto u16 = [&b](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
  u32(0, headerSize);
  u32(4, static_cast<uint32_t>(width));
  u32(8, static_cast<uint32_t>(height));
  u16(12, 1);
  u16(14, bits);
  u32(16, compression);
  // Pixels per metre: 300 / 0.0254 is about 11811, and 2835 below stands for 72 dpi.
  u32(24, 11811);
  u32(28, 2835);
  u32(32, colors);
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// The block placed so that its last byte is followed by an inaccessible
// page: a read past the block faults instead of passing unseen.
class GuardedBlock {
public:
  explicit GuardedBlock(const Bytes& bytes) {
    // One page more than the data needs: 108 bytes take 2 pages, the second becomes unreadable,
    // and the data starts at 4096 - 108 = 3988. An empty block gets the unreadable page alone, and
    // m_data points straight at it.
    const size_t page = 4096, pages = (bytes.size() + page - 1) / page + 1;
    m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, pages * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(m_base + (pages - 1) * page, page, PAGE_NOACCESS, &old);
    m_data = m_base + (pages - 1) * page - bytes.size();
    if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
  }
  ~GuardedBlock() { VirtualFree(m_base, 0, MEM_RELEASE); }
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;
  const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(m_data); }

private:
  BYTE* m_base = nullptr;
  BYTE* m_data = nullptr;
};

ImagePtr Import(const Bytes& dib) {
  // The pages are released on return, so the image must have its own copy of the pixels by then.
  GuardedBlock block(dib);
  return ImagePtr(ImportPackedDIBData(block.Header(), dib.size()));
}

// The block of a global handle, copied out.
Bytes BlockOf(HGLOBAL handle) {
  Bytes bytes(GlobalSize(handle));
  std::memcpy(bytes.data(), GlobalLock(handle), bytes.size());
  GlobalUnlock(handle);
  // The handle is used up here, so a test that still wants to import the block must do that first.
  GlobalFree(handle);
  return bytes;
}

TEST(PackedDib, ExportAndImportKeepEveryDepthUpright) {
  for (UINT bits : {1u, 8u, 24u}) {
    ImagePtr source = MakePatternImage(7, 5, bits);
    HGLOBAL dib = source->CreatePackedDIB(nullptr, 0);
    ASSERT_TRUE(dib);
    ImagePtr back(ImportPackedDIB(dib));
    ASSERT_TRUE(back) << bits;
    EXPECT_EQ(PicturePixels(*back), PicturePixels(*source)) << bits;
    // The header stores whole pixels per metre, so the way back has to round: 11811 x 0.0254 is
    // 299.9994, which would be cut to 299.
    EXPECT_EQ(back->GetXResolution(), 300u);
    EXPECT_EQ(back->GetYResolution(), 150u);
    EXPECT_EQ(back->GetPaletteCount(), source->GetPaletteCount());
    const Bytes block = BlockOf(dib);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
    EXPECT_EQ(header->biHeight, 5);
    EXPECT_EQ(header->biClrUsed, source->GetPaletteCount());
    // The first row of the block is the bottom row of the picture.
    const BYTE* firstRow = block.data() + 40 + 4 * header->biClrUsed;
    // Table entries take 4 bytes each, so the pixels start at 40 + 4 x colours. GetRow counts from
    // the top, which makes row 4 the bottom one of 5.
    EXPECT_EQ(0, memcmp(firstRow, source->GetRow(4), source->GetStride()));
  }
}

TEST(PackedDib, ExportWithoutPaletteWritesAGreyTable) {
  CKIPImage image;
  image.CreateSized(3, 2, 8);
  const Bytes block = BlockOf(image.CreatePackedDIB(nullptr, 0));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
  EXPECT_EQ(header->biClrUsed, 256u);
  // 40 bytes of header, 256 entries of 4 bytes, and two rows of 3 pixels padded to 4 bytes each.
  EXPECT_EQ(block.size(), 40u + 1024 + 8);
  EXPECT_EQ(block[40 + 4 * 200], 200);
  CKIPImage rgb;
  rgb.CreateSized(4, 2, 24);
  EXPECT_EQ(BlockOf(rgb.CreatePackedDIB(nullptr, 0)).size(), 40u + 24);
}

TEST(PackedDib, SixteenBitExportPadsRowsAndKeepsTheBufferOrder) {
  Image16Ptr image = MakePattern16(5, 3, 5);
  const Bytes block = BlockOf(image->CreatePackedDIB(false));
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block.data());
  // Five values make 10 bytes, padded to 12 to keep rows on a 4-byte boundary, so the header
  // states a width of 6. In the last check a stride of 7 values becomes 8 in the same way.
  EXPECT_EQ(header->biWidth, 6);
  EXPECT_EQ(header->biHeight, 3);
  EXPECT_EQ(header->biBitCount, 16);
  EXPECT_EQ(header->biSizeImage, 0u);
  EXPECT_EQ(header->biXPelsPerMeter, 11811);
  ASSERT_EQ(block.size(), 40u + 3 * 12);
  for (UINT r = 0; r < 3; ++r) {
    EXPECT_EQ(0, memcmp(&block[40 + 12 * r], image->GetRow(r), 10)) << r;
    EXPECT_EQ(block[40 + 12 * r + 10], 0);
  }
  const Bytes reversed = BlockOf(image->CreatePackedDIB(true));
  EXPECT_EQ(0, memcmp(&reversed[40], image->GetRow(2), 10));
  // Header width follows the stride, not the width.
  Image16Ptr padded = MakePattern16(5, 2, 7);
  EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(BlockOf(padded->CreatePackedDIB(false)).data())->biWidth, 8);
}

TEST(PackedDib, SixteenBitImportMapsTheBufferRowsToMemoryRows) {
  // Width 3: stride 4 values (8 bytes) per row; 12-bit values.
  Bytes pixels;
  // The largest value uses 12 bits and import keeps the upper 8, a shift by 4: 0x0800 becomes 0x80
  // and 0x0100 becomes 0x10. The fourth value of each row is padding.
  const uint16_t values[2][4] = {{0x0FFF, 0x0800, 0x0010, 0}, {0x0000, 0x0100, 0x0FF0, 0}};
  for (auto& row : values)
    for (uint16_t v : row) {
      pixels.push_back(v & 0xFF);
      pixels.push_back(v >> 8);
    }
  ImagePtr image = Import(MakeDib(3, 2, 16, BI_RGB, 0, {}, pixels));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetBitsPerPixel(), 8u);
  EXPECT_TRUE(image->IsGrayPalette());
  EXPECT_EQ(image->GetMemoryRow(0)[0], 0xFF);
  EXPECT_EQ(image->GetMemoryRow(0)[1], 0x80);
  EXPECT_EQ(image->GetMemoryRow(1)[2], 0xFF);
  EXPECT_EQ(image->GetMemoryRow(1)[1], 0x10);
}

TEST(PackedDib, ThirtyTwoBitMasksPickTheChannels) {
  const Bytes pixel = {0x11, 0x22, 0x33, 0x00, 0x44, 0x55, 0x66, 0x00};  // two pixels, one row
  ImagePtr plain = Import(MakeDib(2, 1, 32, BI_RGB, 0, {}, pixel));
  ASSERT_TRUE(plain);
  UINT value = 0;
  plain->GetPixel(0, 0, &value);
  EXPECT_EQ(value, 0x00332211u);
  // The masks follow the header in the order red, green, blue. Red takes the lowest byte here, so
  // the second pixel, 44 55 66, has red 0x44 and blue 0x66; without masks the lowest byte is blue.
  Bytes masks = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
  ImagePtr swapped = Import(MakeDib(2, 1, 32, BI_BITFIELDS, 0, masks, pixel));
  ASSERT_TRUE(swapped);
  swapped->GetPixel(1, 0, &value);
  EXPECT_EQ(value, 0x00445566u);
}

TEST(PackedDib, PaletteCountAndLargerHeadersPlaceTheTable) {
  Bytes table;
  // Entry i is blue i, green 2i and red 3i. The first pixel has index 15, so its colour is 15, 30,
  // 45, read as 0x002D1E0F. A table looked for at byte 40 behind a longer header would give
  // another colour.
  for (int i = 0; i < 16; ++i) table.insert(table.end(), {BYTE(i), BYTE(2 * i), BYTE(3 * i), 0});
  const Bytes pixels = {15, 1, 2, 0};
  for (uint32_t headerSize : {40u, 108u, 124u}) {
    ImagePtr image = Import(MakeDib(3, 1, 8, BI_RGB, 16, table, pixels, headerSize));
    ASSERT_TRUE(image) << headerSize;
    EXPECT_EQ(image->GetPaletteCount(), 16u);
    UINT value = 0;
    image->GetPixel(0, 0, &value);
    EXPECT_EQ(value, 0x002D1E0Fu);
  }
  // A top-down block keeps its stored order: its first row is the bottom one.
  const Bytes twoRows = {15, 1, 2, 0, 3, 4, 5, 0};
  for (int32_t height : {2, -2}) {
    ImagePtr image = Import(MakeDib(3, height, 8, BI_RGB, 16, table, twoRows));
    ASSERT_TRUE(image) << height;
    // The sign of the height must not reach the image: -2 gives 2 rows, placed just as for +2.
    EXPECT_EQ(image->GetHeight(), 2u);
    EXPECT_EQ(image->GetRow(1)[0], 15) << height;
    EXPECT_EQ(image->GetRow(0)[2], 5) << height;
  }
}

TEST(PackedDib, CraftedBlocksGiveTheirCodesAndNeverReadPastTheBlock) {
  struct Case {
    const char* what;
    Bytes dib;
    UINT code;
    const char* text;
  };
  Bytes table(64, 0);
  const Bytes row8 = {1, 2, 3, 0};
  Bytes fourPlanes = MakeDib(3, 1, 8, BI_RGB, 16, table, row8);
  fourPlanes[12] = 4;
  // The table holds 16 entries: 200 colours would need 800 bytes where 68 follow the header. The
  // 16-bit size is 0x80000000 bytes a row times 0x40000000 rows, which wraps to 0 in 32 bits and
  // would then seem to fit.
  const Case cases[] = {
      {"planes", fourPlanes, 0x20000003, "Unsupported number of bit planes 4"},
      {"compression", MakeDib(3, 1, 8, BI_RLE8, 16, table, row8), 0x20000004, "Unsupported compression"},
      {"bitfields on 8 bits", MakeDib(3, 1, 8, BI_BITFIELDS, 16, table, row8), 0x20000004, "Unsupported compression"},
      {"bit count", MakeDib(3, 1, 4, BI_RGB, 16, table, row8), 0x20000002, "Unsupported number of color bits 4"},
      {"header size", MakeDib(3, 1, 8, BI_RGB, 16, table, row8, 64), 4, "Unsupported DIB version"},
      {"colours past the table limit", MakeDib(3, 1, 8, BI_RGB, 300, table, row8), 0x2000000c,
       "Unsupported number of colors (300)"},
      {"colours past the data", MakeDib(3, 1, 8, BI_RGB, 200, table, row8), 0x2000000c,
       "Unsupported number of colors (200)"},
      {"truncated pixels", MakeDib(3, 2, 8, BI_RGB, 16, table, row8), 0x20000005, "Invalid image specified"},
      {"overflowing size", MakeDib(0x7FFFFFFF, 0x7FFFFFFF, 24, BI_RGB, 0, {}, row8), 0x20000001,
       "Invalid image dimensions (2147483647x2147483647)"},
      {"overflowing 16-bit size", MakeDib(0x40000000, 0x40000000, 16, BI_RGB, 0, {}, row8), 0x20000005,
       "Invalid image specified"},
      {"short header", Bytes(20, 0), 4, "Unsupported DIB version"},
  };
  for (const Case& c : cases) {
    // Overwritten for each case, as neighbouring cases share a code and a stale one would pass
    // unnoticed.
    SetLastErrorText(0x7777, "before");
    EXPECT_FALSE(Import(c.dib)) << c.what;
    EXPECT_EQ(GetLastErrorCode(), c.code) << c.what;
    EXPECT_STREQ(GetLastErrorText(), c.text) << c.what;
  }
  Bytes header40(40, 0);
  // The size field says 40 while the block has 30 bytes. The length passed in has to decide, or
  // the read runs into the guard page.
  std::memcpy(header40.data(), "\x28\0\0\0", 4);
  EXPECT_FALSE(Import(Bytes(header40.begin(), header40.begin() + 30)));
}

TEST(PackedDib, TheHandleFormReplacesTheTextAndKeepsTheCode) {
  Bytes dib = MakeDib(3, 1, 8, BI_RGB, 16, Bytes(64, 0), {1, 2, 3, 0});
  dib[12] = 4;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  std::memcpy(GlobalLock(handle), dib.data(), dib.size());
  GlobalUnlock(handle);
  EXPECT_EQ(ImportPackedDIB(handle), nullptr);
  EXPECT_STREQ(GetLastErrorText(), "Invalid image was specified");
  EXPECT_EQ(GetLastErrorCode(), 0x20000003u);
  EXPECT_NE(GlobalSize(handle), 0u) << "the caller keeps the block";
  GlobalFree(handle);
  EXPECT_EQ(ImportPackedDIB(nullptr), nullptr);
  EXPECT_STREQ(GetLastErrorText(), "No image was specified");
}

TEST(ImageHolder, ConversionsKeepBufferRowsAsMemoryRows) {
  // 2 x 2, top row white, bottom row black.
  CKIPImageHolder holder;
  holder.m_image8.reset(new CKIPImage);
  holder.m_image8->CreateSized(2, 2, 24);
  // A newly sized image is white, as the values of 255 below show. Here y counts from the top, so
  // y = 1 blackens the bottom row.
  holder.m_image8->SetPixelRGBValue(0, 1, 0);
  holder.m_image8->SetPixelRGBValue(1, 1, 0);
  const Bytes block = BlockOf(holder.CreatePackedDIB16(false));
  const auto* values = reinterpret_cast<const uint16_t*>(&block[40]);
  // Two 16-bit values fill 4 bytes without padding, so values[2] already starts the upper row.
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], 255);
  EXPECT_EQ(values[3], 255);

  Image16Ptr sixteen(holder.Create16BitImage(12));
  ASSERT_TRUE(sixteen);
  // The 12 bits are recorded but the values are not stretched: white stays 255 and does not become
  // 4095.
  EXPECT_EQ(sixteen->GetSignificantBits(), 12u);
  EXPECT_EQ(*sixteen->GetPixelPtr(0, 0), 0);
  EXPECT_EQ(*sixteen->GetPixelPtr(0, 1), 255);

  CKIPImageHolder only16;
  only16.m_image16 = MakePattern16(5, 4, 6);
  ImagePtr eight(only16.Create8BitImage());
  ASSERT_TRUE(eight);
  // The values use 9 bits (their OR is below 512): shown by their top 8.
  for (UINT r = 0; r < 4; ++r)
    for (UINT x = 0; x < 5; ++x) ASSERT_EQ(eight->GetMemoryRow(r)[x], *only16.m_image16->GetPixelPtr(x, r) >> 1);
  const Bytes dib8 = BlockOf(only16.CreatePackedDIB8());
  // The first pixel comes after the header and 1024 bytes of table. This holder has no 8-bit
  // image, so the block is made from the 16-bit one.
  EXPECT_EQ(dib8[40 + 1024], eight->GetMemoryRow(0)[0]);

  CKIPImageHolder empty;
  EXPECT_EQ(empty.Create8BitImage(), nullptr);
  EXPECT_EQ(empty.Create16BitImage(8), nullptr);
  EXPECT_EQ(empty.CreatePackedDIB8(), nullptr);
  EXPECT_EQ(empty.CreatePackedDIB16(true), nullptr);
}

}  // namespace
