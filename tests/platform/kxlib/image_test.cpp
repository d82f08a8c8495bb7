/*
 * Checks images that live inside a DICOM dataset: making one from a size and pixel format, adding
 * and replacing frames, reading them back after a file round trip, and rendering them to 8-bit
 * grey. CreateImage writes the describing elements into the dataset, SetFrame adds pixels and
 * updates those elements, and GetImage builds an image again from a dataset that was read or
 * filled by hand. The transfer syntax is set before CreateImage, which refuses those it cannot
 * store. The image and its presentation state work on the dataset's elements, so later changes to
 * a window or LUT shape show up in the next rendering.
 */
#include "PixelPatterns.h"

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

using Image = Ref<Kx::Dicom::IImage>;
using Bitmap = Ref<Kx::IBitmap>;

Image CreateImage(const Dataset& ds, uint32_t w, uint32_t h, uint32_t format, double dpi = 508) {
  Image image;
  ds->CreateImage(w, h, format, dpi, dpi, image.out());
  return image;
}

// The caller must pass w x h samples, row after row with no gaps between rows.
Bitmap Gray16(uint32_t w, uint32_t h, const std::vector<uint16_t>& samples) {
  Bitmap b;
  Kx_CreateBitmapFromMemory(w, h, Kx::PixelFormatGray16, 508, 508, samples.data(), 0, b.out());
  return b;
}

// Copies width x height bytes in one run, so it fits only one-byte pixels without row padding. The
// callers here pass bitmaps that are a single row high.
std::vector<uint8_t> Bytes8(const Bitmap& b) {
  auto* p = static_cast<const uint8_t*>(b->GetPixels());
  return std::vector<uint8_t>(p, p + size_t{b->GetWidth()} * b->GetHeight());
}

TEST(Image, CreateImageWritesTheImagePixelModuleFromTheBitmap) {
  struct { uint32_t format; const char* samples; const char* photometric; const char* allocated; } cases[] = {
      {Kx::PixelFormatGray8, "1", "MONOCHROME2", "8"},
      {Kx::PixelFormatGray16, "1", "MONOCHROME2", "16"},
      {Kx::PixelFormatRgb24, "3", "RGB", "8"},
      {Kx::PixelFormatBgr24, "3", "RGB", "8"},
  };
  for (auto& c : cases) {
    Dataset ds = NewDataset();
    SetText(ds, 0x00020010, "1.2.840.10008.1.2.4.70");
    Image image = CreateImage(ds, 300, 200, c.format);
    ASSERT_TRUE(image) << ErrorText();
    EXPECT_EQ(image->GetFrameCount(), 0u);
    EXPECT_EQ(Text(ds, 0x00280002), c.samples);
    EXPECT_EQ(Text(ds, 0x00280004), c.photometric);
    EXPECT_EQ(Text(ds, 0x00280100), c.allocated);
    // Width and height differ so that swapped Rows and Columns would show: Rows takes the height
    // 200, Columns the width 300.
    EXPECT_EQ(Text(ds, 0x00280010), "200");
    EXPECT_EQ(Text(ds, 0x00280011), "300");
    EXPECT_EQ(Text(ds, 0x00280103), "0");
    EXPECT_EQ(Text(ds, 0x00280030, 0), "0.05");  // 508 dpi
    EXPECT_EQ(Text(ds, 0x00280030, 1), "0.05");
    EXPECT_EQ(Text(ds, 0x00181164, 0), "0.05");
  }
}

TEST(Image, OnlyStorableSyntaxesAndFormatsMakeImages) {
  Dataset ds = NewDataset();
  // These are JPEG baseline, JPEG 2000 lossless and deflated explicit VR little endian. The error
  // text must name the refused syntax.
  for (const char* syntax : {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.1.99"}) {
    SetText(ds, 0x00020010, syntax);
    EXPECT_FALSE(CreateImage(ds, 10, 10, Kx::PixelFormatGray8)) << syntax;
    EXPECT_NE(ErrorText().find(syntax), std::string::npos);
  }
  SetText(ds, 0x00020010, "1.2.840.10008.1.2.1");
  EXPECT_FALSE(CreateImage(ds, 10, 10, Kx::PixelFormatGrayFloat));
  EXPECT_FALSE(CreateImage(ds, 0, 10, Kx::PixelFormatGray8));
  Dataset noSyntax = NewDataset();
  EXPECT_TRUE(CreateImage(noSyntax, 10, 10, Kx::PixelFormatGray8));  // explicit VR little endian
}

TEST(Image, NoPixelDataGivesNoImageAndSaysWhy) {
  Dataset ds = NewDataset();
  Image image;
  // S_FALSE is a success code in COM, so SUCCEEDED would let it through. Callers have to compare
  // with S_OK or test the pointer.
  EXPECT_EQ(ds->GetImage(image.out()), S_FALSE);
  EXPECT_FALSE(image);
  EXPECT_NE(ErrorText().find("pixel data"), std::string::npos);
}

TEST(Image, FramesBeyondTheLastAreRefused) {
  Dataset ds = NewDataset();
  Image image = CreateImage(ds, 4, 3, Kx::PixelFormatGray16);
  Bitmap frame;
  EXPECT_EQ(image->GetFrame(0, nullptr, 0, frame.out()), E_INVALIDARG);
  EXPECT_NE(ErrorText().find("no frame 0"), std::string::npos);
  Bitmap b = Gray16(4, 3, std::vector<uint16_t>(12, 7));
  // A new image has no frames, so only index 0 can be appended; index 1 would leave a gap.
  EXPECT_EQ(image->SetFrame(1, b.get()), E_INVALIDARG);
  EXPECT_EQ(image->SetFrame(0, nullptr), E_POINTER);
}

TEST(Image, FramesAppendAndKeepTheirOwnContentThroughAFile) {
  // Uncompressed, JPEG lossless and RLE store frames differently, yet each must give back both
  // frames with their own content.
  for (const char* syntax : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.5"}) {
    Dataset ds = NewIntraOralDataset("1.2.826.0.1.3680043.10.1435.4.77");
    SetText(ds, 0x00020010, syntax);
    Image image = CreateImage(ds, 5, 4, Kx::PixelFormatGray16);
    // 4000 lies between 2048 and 4095 and so needs 12 bits, which is the Bits Stored value checked
    // below.
    std::vector<uint16_t> a(20, 100), b(20, 4000);
    ASSERT_EQ(image->SetFrame(0, Gray16(5, 4, a).get()), S_OK);
    ASSERT_EQ(image->SetFrame(1, Gray16(5, 4, b).get()), S_OK);
    EXPECT_EQ(image->GetFrameCount(), 2u);
    EXPECT_EQ(Text(ds, 0x00280008), "2");
    EXPECT_EQ(Text(ds, 0x00280101), "12");
    EXPECT_EQ(image->SetFrame(1, Gray16(4, 5, b).get()), E_INVALIDARG);  // no resize of one of many
    std::string path = SamplePath("multiframe.dcm");
    ASSERT_EQ(Kx_WriteDicomFile(ds.get(), path.c_str()), S_OK) << ErrorText();
    Dataset back;
    ASSERT_EQ(Kx_ReadDicomFile(path.c_str(), back.out()), S_OK) << ErrorText();
    DeleteFileA(path.c_str());
    Image again;
    ASSERT_EQ(back->GetImage(again.out()), S_OK);
    ASSERT_EQ(again->GetFrameCount(), 2u) << syntax;
    PatternCase c{"", Pattern::Flat, 5, 4, 16, 1};
    for (uint32_t f = 0; f < 2; ++f) {
      Bitmap frame;
      ASSERT_EQ(again->GetFrame(f, nullptr, 0, frame.out()), S_OK);
      EXPECT_EQ(SamplesOf(frame.get(), c), f ? b : a) << syntax;
    }
  }
}

// One 8-bit pixel is one byte, but DICOM pads pixel data to an even length, so the file holds two.
// Dividing the length by the frame size would give 2 / 1 = 2 frames, and the pad byte would pass
// for a second image.
TEST(Image, ThePadByteOfAnOddFrameIsNoFrame) {
  Dataset ds = NewIntraOralDataset("1.2.826.0.1.3680043.10.1435.4.79");
  Image image = CreateImage(ds, 1, 1, Kx::PixelFormatGray8);
  uint8_t pixel = 200;
  Bitmap b;
  Kx_CreateBitmapFromMemory(1, 1, Kx::PixelFormatGray8, 508, 508, &pixel, 0, b.out());
  ASSERT_EQ(image->SetFrame(0, b.get()), S_OK);
  std::string path = SamplePath("kxlib_one_pixel.dcm");
  ASSERT_EQ(Kx_WriteDicomFile(ds.get(), path.c_str()), S_OK) << ErrorText();
  Dataset back;
  ASSERT_EQ(Kx_ReadDicomFile(path.c_str(), back.out()), S_OK) << ErrorText();
  Image again;
  ASSERT_EQ(back->GetImage(again.out()), S_OK) << ErrorText();
  EXPECT_EQ(again->GetFrameCount(), 1u);
  Bitmap frame;
  EXPECT_EQ(again->GetFrame(1, nullptr, 0, frame.out()), E_INVALIDARG);
  ASSERT_EQ(again->GetFrame(0, nullptr, 0, frame.out()), S_OK);
  EXPECT_EQ(Bytes8(frame), std::vector<uint8_t>{200});
}

TEST(Image, TheFrameCountIsNumberOfFramesCheckedAgainstThePixelData) {
  // Frames of 2 x 2 8-bit samples: four bytes each.
  struct { const char* frames; uint32_t bytes; int expected; } cases[] = {
      {nullptr, 4, 1}, {nullptr, 5, 1}, {nullptr, 12, 1}, {"3", 12, 3}, {"3", 13, 3}, {"2", 12, 2},
      {"1", 4, 1},     {"3", 10, -1},   {"0", 4, -1},     {"-2", 8, -1}, {"2", 0, -1},
  };
  for (auto& c : cases) {
    std::string name = std::string(c.frames ? c.frames : "none") + " frames, " + std::to_string(c.bytes) + " bytes";
    Dataset ds = NewDataset();
    // The returned image is dropped at once; only the elements it wrote into the dataset are
    // wanted. The pixel data is then sized by hand.
    ASSERT_TRUE(CreateImage(ds, 2, 2, Kx::PixelFormatGray8));
    Element pixels = Add(ds, 0x7FE00010);
    ASSERT_EQ(pixels->SetCount(c.bytes), S_OK);
    if (c.frames) SetText(ds, 0x00280008, c.frames);
    // Taken before GetImage so that a failed call can be shown to add or remove no element.
    const uint32_t elements = ds->GetCount();
    Image image;
    HRESULT hr = ds->GetImage(image.out());
    if (c.expected < 0) {
      // Testing for a negative value rules out S_FALSE, which stands for a dataset without pixel
      // data.
      EXPECT_LT(hr, 0) << name;
      EXPECT_FALSE(image) << name;
      EXPECT_NE(ErrorText().find("frames"), std::string::npos) << name << ": " << ErrorText();
      EXPECT_EQ(ds->GetCount(), elements) << name;
      EXPECT_EQ(pixels->GetCount(), c.bytes) << name;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << name << ": " << ErrorText();
    EXPECT_EQ(image->GetFrameCount(), uint32_t(c.expected)) << name;
    Bitmap frame;
    EXPECT_EQ(image->GetFrame(uint32_t(c.expected) - 1, nullptr, 0, frame.out()), S_OK) << name;
    EXPECT_EQ(image->GetFrame(uint32_t(c.expected), nullptr, 0, frame.out()), E_INVALIDARG) << name;
  }
}

TEST(Image, ATurnedSingleFrameTurnsTheImageAndItsSpacing) {
  Dataset ds = NewDataset();
  Image image = CreateImage(ds, 6, 2, Kx::PixelFormatGray8, 0);
  Element spacing = Add(ds, 0x00280030);
  // Empties the element so that the two texts below become values 0 and 1, whatever CreateImage
  // may have put there.
  spacing->Clear();
  SetText(spacing, 0, "0.1");  // rows
  SetText(spacing, 1, "0.2");  // columns
  Bitmap wide;
  // No samples are passed, since this test looks only at sizes and spacing.
  Kx_CreateBitmapFromMemory(6, 2, Kx::PixelFormatGray8, 0, 0, nullptr, 0, wide.out());
  ASSERT_EQ(image->SetFrame(0, wide.get()), S_OK);
  Bitmap tall;
  Kx_CreateBitmapFromMemory(2, 6, Kx::PixelFormatGray8, 0, 0, nullptr, 0, tall.out());
  // Replacing the only frame may change the image size, unlike one frame of several. Rows and
  // Columns go from 2 and 6 to 6 and 2, and the spacing pair has to swap with them, or each
  // distance would be applied along the wrong axis.
  ASSERT_EQ(image->SetFrame(0, tall.get()), S_OK);
  EXPECT_EQ(Text(ds, 0x00280010), "6");
  EXPECT_EQ(Text(ds, 0x00280011), "2");
  EXPECT_EQ(Text(ds, 0x00280030, 0), "0.2");
  EXPECT_EQ(Text(ds, 0x00280030, 1), "0.1");
  EXPECT_EQ(image->GetFrameCount(), 1u);
}

TEST(Image, GreyFramesRenderThroughWindowAndLutShape) {
  Dataset ds = NewDataset();
  Image image = CreateImage(ds, 4, 1, Kx::PixelFormatGray16);
  ASSERT_EQ(image->SetFrame(0, Gray16(4, 1, {0, 1024, 2048, 4095}).get()), S_OK);
  Ref<Kx::Dicom::IPresentationState> state;
  ASSERT_EQ(image->GetPresentationState(state.out()), S_OK);
  // Reads the state afresh on each call, so elements set between two calls must take effect
  // without fetching a new state.
  auto render = [&](uint32_t flags) {
    Bitmap b;
    EXPECT_EQ(image->GetFrame(0, state.get(), flags, b.out()), S_OK) << ErrorText();
    EXPECT_EQ(b->GetFormat(), Kx::PixelFormatGray8);
    return Bytes8(b);
  };
  // Without a window: the stored range maps onto the display range.
  EXPECT_EQ(render(31), (std::vector<uint8_t>{0, 64, 128, 255}));
  // Centre 2048 with width 4096 spans the whole 12-bit range, so the result equals the one without
  // a window: 1024 / 4095 x 255 = 63.8, rounded to 64.
  SetText(ds, 0x00281050, "2048");
  SetText(ds, 0x00281051, "4096");
  EXPECT_EQ(render(31), (std::vector<uint8_t>{0, 64, 128, 255}));
  // Centre 1024 with width 1024 covers about 512 to 1535. Sample 0 lies below it and turns black,
  // 1024 lands in the middle at 128, and 2048 and 4095 lie above it and clip to 255.
  SetText(ds, 0x00281050, "1024");
  SetText(ds, 0x00281051, "1024");
  EXPECT_EQ(render(31), (std::vector<uint8_t>{0, 128, 255, 255}));
  EXPECT_EQ(render(4), (std::vector<uint8_t>{0, 64, 128, 255}));  // the window left out
  SetText(ds, 0x20500020, "INVERSE");
  // INVERSE subtracts each earlier result from 255, so 64 becomes 191 and 128 becomes 127. It
  // applies although the window is left out.
  EXPECT_EQ(render(4), (std::vector<uint8_t>{255, 191, 127, 0}));
  Bitmap plain;
  // With flags 0 the stored 16-bit samples come back unrendered, even though a state is passed.
  ASSERT_EQ(image->GetFrame(0, state.get(), 0, plain.out()), S_OK);
  EXPECT_EQ(plain->GetFormat(), Kx::PixelFormatGray16);
}

TEST(Image, ReleasingADatasetWithSequencesAndFramesLeavesNothing) {
  Dataset ds = NewIntraOralDataset("1.2.826.0.1.3680043.10.1435.4.78");
  SetText(ds, 0x00020010, "1.2.840.10008.1.2.4.70");
  Image image = CreateImage(ds, 8, 8, Kx::PixelFormatGray16);
  Bitmap frame = Gray16(8, 8, std::vector<uint16_t>(64, 3));
  ASSERT_EQ(image->SetFrame(0, frame.get()), S_OK);
  ASSERT_EQ(image->SetFrame(1, frame.get()), S_OK);
  Ref<Kx::Dicom::IPresentationState> state;
  image->GetPresentationState(state.out());
  Element region;
  ds->GetElement(0x00082218, region.out());
  Dataset item;
  region->GetDataset(0, item.out());
  // Take raw hold of each object, then drop every handle: the last release of
  // each must be the one that destroys it.
  IUnknown* objects[] = {ds.get(), image.get(), state.get(), region.get(), item.get(), frame.get()};
  for (IUnknown* o : objects) o->AddRef();
  ds = Dataset();
  image = Image();
  state = Ref<Kx::Dicom::IPresentationState>();
  region = Element();
  item = Dataset();
  frame = Bitmap();
  // Release in an order where holders go first: state and image hold the dataset,
  // the dataset holds the region, the region the item.
  EXPECT_EQ(objects[5]->Release(), 0u);  // frame: the image copied it
  // Release returns the references that remain, so 0 proves that nobody else holds the object.
  // Going on to the dataset before the image would leave it held, and the check would fail.
  EXPECT_EQ(objects[2]->Release(), 0u);  // state
  EXPECT_EQ(objects[1]->Release(), 0u);  // image
  EXPECT_EQ(objects[0]->Release(), 0u);  // dataset
  EXPECT_EQ(objects[3]->Release(), 0u);  // region
  EXPECT_EQ(objects[4]->Release(), 0u);  // item
}

}  // namespace
