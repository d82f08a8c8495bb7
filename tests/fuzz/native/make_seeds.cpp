// Writes the seed corpus of every native fuzz target: small valid inputs made
// by the library itself (Part 10 files of each transfer syntax, JPEG and RLE
// frames) and the damaged inputs that once broke it.
//   make_seeds <folder>   (one subfolder per target)
#include "FuzzSupport.h"

#include "Bitmap.h"
#include "Dataset.h"
#include "DicomFile.h"
#include "DicomImage.h"
#include "Dictionary.h"
#include "JpegLossless.h"
#include "RleLossless.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using namespace kxfuzz;
using Kx::ComPtr;
namespace Dicom = Kx::Dicom;
namespace Tags = Kx::Dicom::Tags;

namespace {

std::filesystem::path root;

// Creates the target's subfolder on demand and replaces a file of the same name. Finding does not
// return, so fclose is reached only with an open file, and a short write ends the run.
void Write(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(root / target);
  std::string path = (root / target / name).string();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) Finding("cannot write", path);
  std::fclose(f);
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A gradient with some noise: every category of difference appears.
std::vector<uint16_t> Pattern(const FrameSpec& f) {
  std::vector<uint16_t> s(f.Samples());
  // A fixed start value and arithmetic that wraps in 32 bits give the same corpus on each run.
  uint32_t noise = 12345;
  const uint32_t mask = (1u << f.bits) - 1;
  for (size_t i = 0; i < s.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    // The gradient climbs 37 per sample, the noise adds 0 to 63, and the mask wraps the sum into
    // the depth: at 8 bits, sample 7 starts from 259, so noise of 10 makes it 269 & 255 = 13.
    s[i] = static_cast<uint16_t>((i * 37 + ((noise >> 16) & 0x3F)) & mask);
  }
  return s;
}

// One byte per sample drops the high byte, which loses nothing at depths up to 8 bits; callers
// choose the width by that limit. In two bytes 0x0ABC becomes BC 0A.
std::vector<uint8_t> LittleEndian(const std::vector<uint16_t>& samples, uint32_t bytesPerSample) {
  std::vector<uint8_t> b;
  for (uint16_t s : samples) {
    b.push_back(static_cast<uint8_t>(s));
    if (bytesPerSample == 2) b.push_back(static_cast<uint8_t>(s >> 8));
  }
  return b;
}

// ---------------------------------------------------------------- codecs

std::vector<uint8_t> JpegStream(const FrameSpec& f) {
  std::vector<uint16_t> samples = Pattern(f);
  Kx::Jpeg::FrameInfo info{f.width, f.height, f.components, f.bits};
  std::vector<uint8_t> out;
  if (FAILED(Kx::Jpeg::EncodeLossless(samples.data(), info, &out))) Finding("JPEG seed", ErrorText());
  return out;
}

// A 4 x 4 12-bit frame whose Huffman table segment is the given one.
std::vector<uint8_t> JpegWithTable(uint8_t id, std::vector<uint8_t> counts) {
  // Lengths left out of the list become 0, since the segment carries exactly 16 counts.
  counts.resize(16);
  size_t n = 0;
  for (uint8_t c : counts) n += c;
  // The segment length covers its own two bytes, the id, the 16 counts and n symbols, hence 19 +
  // n, high byte first: 255 symbols give 274, stored as 1 and 18.
  std::vector<uint8_t> v = {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 12, 0, 4, 0, 4, 1, 1, 0x11, 0,
                            0xFF, 0xC4, uint8_t((19 + n) >> 8), uint8_t(19 + n), id};
  v.insert(v.end(), counts.begin(), counts.end());
  v.insert(v.end(), n, 14);
  return Join(v, {0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xD9});
}

// Sides stay below 64, the smallest limit the targets pass to FrameSpec::Read, so the header from
// Bytes maps back to the same frame in each of them.
const FrameSpec kFrames[] = {
    {4, 4, 1, 8}, {7, 5, 1, 12}, {3, 3, 3, 8}, {4, 2, 1, 16}, {9, 1, 1, 2}, {2, 3, 3, 16},
};

// A name holds the same frame in each target's folder. The jpeg_decode target hands its whole
// input to the decoder, so its seeds are bare streams; the other three targets read a FrameSpec
// first, so theirs lead with f.Bytes().
void CodecSeeds() {
  int i = 0;
  for (const FrameSpec& f : kFrames) {
    std::string name = "frame" + std::to_string(i++);
    Write("jpeg_decode", name, JpegStream(f));
    std::vector<uint8_t> raw = LittleEndian(Pattern(f), f.bits > 8 ? 2 : 1);
    Write("jpeg_roundtrip", name, Join(f.Bytes(), raw));
    Write("rle_roundtrip", name, Join(f.Bytes(), raw));
    Kx::Rle::FrameInfo info{f.width, f.height, f.components, f.bits > 8 ? 2u : 1u};
    std::vector<uint8_t> rle;
    if (FAILED(Kx::Rle::Encode(raw.data(), info, &rle))) Finding("RLE seed", ErrorText());
    Write("rle_decode", name, Join(f.Bytes(), rle));
  }
  // More codes of a length than the code space holds.
  Write("jpeg_decode", "overfull_one_bit", JpegWithTable(3, {255}));
  // One 1-bit code leaves room for two 2-bit codes; the table claims three.
  Write("jpeg_decode", "overfull_second_length", JpegWithTable(1, {1, 3}));
  // A 1-bit and a 2-bit code leave a quarter of the space, 128 codes of nine bits; the table
  // claims 200.
  Write("jpeg_decode", "overfull_ninth_length", JpegWithTable(2, {1, 1, 0, 0, 0, 0, 0, 0, 200}));
  // Restart intervals of one line.
  Write("jpeg_decode", "restarts",
        {0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 8, 0, 2, 0, 2, 1, 1, 0x11, 0, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0, 1, 0, 0, 0,
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xDD, 0, 4, 0, 2, 0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 0, 0, 0x0F,
         0xFF, 0xD0, 0x0F, 0xFF, 0xD9});
}

// ---------------------------------------------------------------- Part 10

ComPtr<Dicom::Dataset> NewDataset(const char* syntax) {
  // EncodePart10 takes no syntax argument, so the transfer syntax written here is how a seed
  // selects its encoding.
  ComPtr<Dicom::Dataset> ds = Kx::MakeObject<Dicom::Dataset>();
  ds->WriteText(Tags::TransferSyntax, syntax);
  ds->WriteText(Tags::SopClass, "1.2.840.10008.5.1.4.1.1.1.3");
  ds->WriteText(Tags::SopInstance, "1.2.826.0.1.3680043.10.1435.9.1");
  ds->WriteText(0x00080060, "IO");
  ds->WriteText(0x00100010, "Doe^Jane");
  ds->WriteText(Tags::WindowCenter, "2048");
  ds->WriteText(Tags::WindowWidth, "4096");
  // A sequence with one nested item gives ReadValues in the part10 target something to recurse
  // into.
  ComPtr<Dicom::Element> region = ds->Obtain(0x00082218);
  ComPtr<Dicom::Dataset> item = Kx::MakeObject<Dicom::Dataset>();
  item->WriteText(0x00080100, "T-11170");
  item->WriteText(0x00080102, "SRT");
  region->items.push_back(item);
  return ds;
}

// The dataset's image of the frames, each a pattern of its own.
void AddFrames(Dicom::Dataset* ds, uint32_t format, const FrameSpec& f, uint32_t frames) {
  ComPtr<Kx::Dicom::IImage> image;
  if (FAILED(Dicom::NewImage(ds, f.width, f.height, format, 300, 300, image.ReleaseAndGetAddressOf())))
    Finding("image seed", ErrorText());
  for (uint32_t i = 0; i < frames; ++i) {
    FrameSpec g = f;
    g.bits = std::min(f.bits + i, 16u);
    std::vector<uint8_t> pixels = LittleEndian(Pattern(g), f.bits > 8 ? 2 : 1);
    ComPtr<Kx::Bitmap> bitmap;
    if (FAILED(Kx::CreateBitmap(f.width, f.height, format, 300, 300, &bitmap))) Finding("bitmap seed", ErrorText());
    // Bounded by the smaller buffer, so the copy overruns neither if their sizes differ.
    std::memcpy(bitmap->Pixels().data(), pixels.data(), std::min(pixels.size(), bitmap->Pixels().size()));
    if (FAILED(image->SetFrame(i, bitmap.Get()))) Finding("frame seed", ErrorText());
  }
}

std::vector<uint8_t> FileOf(Dicom::Dataset& ds) {
  std::vector<uint8_t> file;
  if (FAILED(Dicom::EncodePart10(ds, &file))) Finding("Part 10 seed", ErrorText());
  return file;
}

void Part10Seeds() {
  const struct { const char* name; const char* uid; } syntaxes[] = {
      {"explicit", Dicom::Syntax::ExplicitLittle}, {"implicit", Dicom::Syntax::ImplicitLittle},
      {"jpeg70", Dicom::Syntax::JpegLossless},     {"jpeg57", Dicom::Syntax::JpegLosslessProcess14},
      {"rle", Dicom::Syntax::Rle},
  };
  const struct { const char* name; uint32_t format; FrameSpec frame; uint32_t frames; } images[] = {
      {"gray8", Kx::PixelFormatGray8, {3, 2, 1, 8}, 1},
      {"gray12x2", Kx::PixelFormatGray16, {5, 4, 1, 12}, 2},
      {"rgb", Kx::PixelFormatRgb24, {3, 3, 3, 8}, 1},
  };
  for (auto& s : syntaxes) {
    for (auto& i : images) {
      // AddFrames puts the image into the dataset, so each combination starts from a fresh one.
      ComPtr<Dicom::Dataset> ds = NewDataset(s.uid);
      AddFrames(ds.Get(), i.format, i.frame, i.frames);
      Write("part10", std::string(s.name) + "_" + i.name, FileOf(*ds));
    }
  }
  // A native 1 x 1 frame, whose pixel data holds a pad byte.
  ComPtr<Dicom::Dataset> one = NewDataset(Dicom::Syntax::ExplicitLittle);
  AddFrames(one.Get(), Kx::PixelFormatGray8, {1, 1, 1, 8}, 1);
  std::vector<uint8_t> onePixel = FileOf(*one);
  Write("part10", "one_pixel", onePixel);
  // A file meta element behind the data set's pixel data.
  std::vector<uint8_t> meta = {0x02, 0, 0x10, 0, 'U', 'I', 20, 0};
  const char* rle = "1.2.840.10008.1.2.5";
  // The 19 characters without their terminator plus one zero byte fill the length of 20 announced
  // above; DICOM values have even lengths.
  meta.insert(meta.end(), rle, rle + 19);
  meta.push_back(0);
  Write("part10", "meta_in_dataset", Join(onePixel, meta));
  // A JPEG frame whose Huffman table overflows the code space.
  ComPtr<Dicom::Dataset> jpeg = NewDataset(Dicom::Syntax::JpegLossless);
  AddFrames(jpeg.Get(), Kx::PixelFormatGray16, {4, 4, 1, 12}, 1);
  // Must follow AddFrames, which creates the fragment replaced here. Its 4 x 4 frame of 12 bits
  // matches the one in JpegWithTable, so dataset and stream agree on the shape.
  jpeg->Find(Tags::PixelData)->fragments[0] = JpegWithTable(3, {255});
  Write("part10", "overfull_huffman", FileOf(*jpeg));
}

void DateTimeSeeds() {
  const char* texts[] = {"20261226", "16010101", "99991231", "101530", "101530.123456", "23", "2359",
                         "20261226101530.5", "20261226101530.000001+0100", "2026", "202612", "20240229 "};
  int i = 0;
  // The terminator is left out, so a seed holds the text alone. The target parses each input as
  // all three kinds, so one list serves them all.
  for (const char* t : texts) Write("datetime_text", "text" + std::to_string(i++), std::vector<uint8_t>(t, t + std::strlen(t)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <folder>\n");
    return 2;
  }
  StartLibrary();
  // Write builds its paths from root, so this comes before the first seed function.
  root = argv[1];
  CodecSeeds();
  Part10Seeds();
  DateTimeSeeds();
  return 0;
}
