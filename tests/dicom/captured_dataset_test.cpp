/*
 * Checks the DICOM dataset made for a captured grey-scale dental image, and the helpers that fill,
 * copy, mark and split its attributes. Tests on the CapturedDataset fixture call Build, which
 * makes a synthetic bitmap, passes it with a tooth selection and capture parameters to the sample
 * builder, and returns the finished image for its elements to be read. The other tests begin with
 * a bare Dataset or TeethSet and call the helpers directly. Attributes are addressed by raw tag
 * numbers, group in the high 16 bits and element in the low 16. Multi-valued elements are compared
 * as one joined string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CaptureSample.h"
#include "dicom/CapturedImageDataset.h"
#include "dicom/CodedEntries.h"
#include "dicom/DicomUid.h"
#include "dicom/KxBitmapImages.h"
#include "dicom/KxElementHelpers.h"

namespace {

using Kx::Dicom::Dataset;
using Kx::Dicom::Element;
using sample::CaptureParameters;

// One metre divided by 20000 pixels gives the 0.05 expected in both spacing rows, 0x00181164 and
// 0x00280030, so a new value here needs both rows changed.
constexpr int32_t kPelsPerMeter = 20000;  // 508 dots per inch, 0.05 mm

// Both masks are declared to be in Universal numbering, and the chart defaults to human. A test
// that gives only permanent teeth gets an empty deciduous mask.
TeethSet Teeth(uint64_t permanent, uint64_t deciduous = 0, uint32_t chart = TeethChartHuman) {
  return TeethSet(chart, ToothNumberingUniversal, permanent, ToothNumberingUniversal, deciduous);
}

// Turns a Universal tooth number from 1 to 32 into its mask bit: Tooth(9) is 1 << 8, or 0x100. The
// shift is done in 64 bits to match the mask type. Zero is not a valid argument, since it would
// shift by -1.
uint64_t Tooth(int universal) { return uint64_t{1} << (universal - 1); }

// Separates an element that is not in the dataset from one that is there without a value. DICOM
// treats the two differently: a type 2 attribute must be present but may be empty.
enum class Expect { Absent, Empty, Value };
struct AttributeCase {
  uint32_t tag;
  Expect expect;
  const char* value;  // all values joined with '\'; null: any value
};

// Checks each row against the dataset and puts the tag into the failure message. An ASSERT here
// leaves only this helper: the remaining rows are skipped, but the calling test carries on. A
// wrong value is an EXPECT, so the rows after it are still checked.
void CheckAttributes(const Dataset& ds, const AttributeCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const AttributeCase& c = cases[i];
    // "(0028,1050)" takes 11 characters and the terminator, so 16 bytes hold any tag.
    char name[16];
    std::snprintf(name, sizeof name, "(%04X,%04X)", c.tag >> 16, c.tag & 0xFFFF);
    Element e = ds.GetElement(c.tag);
    switch (c.expect) {
      case Expect::Absent:
        EXPECT_TRUE(e.IsEmpty()) << name;
        break;
      case Expect::Empty:
        ASSERT_FALSE(e.IsEmpty()) << name;
        EXPECT_FALSE(e.HasValue()) << name;
        break;
      case Expect::Value:
        ASSERT_FALSE(e.IsEmpty()) << name;
        EXPECT_TRUE(e.HasValue()) << name;
        if (c.value) {
          // All values are read and joined with a backslash, so a missing, extra or reordered
          // value shows up as a different string.
          EXPECT_EQ(std::string(GetElementValueText(e, true, "\\")), c.value) << name;
        }
        break;
    }
  }
}

class CapturedDataset : public ::testing::Test {
protected:
  // The brightest value decides the depth the tests see: a 16-bit bitmap goes up to 4095, which
  // needs 12 bits, and any other depth goes up to 255.
  std::unique_ptr<CKxDicomImageWrapper> Build(uint32_t bits, const TeethSet& teeth, const CaptureParameters& p = {}) {
    // The bitmap stays in the fixture, so its pixels can still be read after Build returns. The
    // next Build in the same test replaces it.
    dib = sample::MakeGrayDib(33, 21, bits, bits == 16 ? 4095 : 255, kPelsPerMeter);
    return sample::BuildCapturedImage(*dib, teeth, p);
  }
  std::unique_ptr<sample::Dib> dib;
};

// Tooth 9 is an upper left front tooth, which is where the laterality L and the orientation H, L,
// A in the table come from.
TEST_F(CapturedDataset, AttributesOfATwelveBitHumanCapture) {
  TeethSet teeth = Teeth(Tooth(9));
  auto w = Build(16, teeth);
  const Dataset& ds = w->m_dataset;
  ASSERT_FALSE(ds.IsEmpty());
  // The pixel rows hang together: 12 stored bits put the high bit at 11 and the largest value at
  // 2^12 - 1 = 4095, and the window covers the whole range with width 4096 and centre 2048.
  // Sixteen bits are still allocated for each pixel. The expected transfer syntax is JPEG
  // Lossless.
  const AttributeCase cases[] = {
      {0x00020010, Expect::Value, "1.2.840.10008.1.2.4.70"},
      {0x00020012, Expect::Value, DefaultUidRoot},
      {0x00020013, Expect::Value, "KELNORA-2"},
      {0x00020016, Expect::Value, "KELNORA-2"},
      {0x00080008, Expect::Value, "ORIGINAL\\PRIMARY"},
      {0x00080016, Expect::Value, "1.2.840.10008.5.1.4.1.1.1.3"},
      {0x00080018, Expect::Value, nullptr},
      {0x00080060, Expect::Value, "IO"},
      {0x00080068, Expect::Value, "FOR PRESENTATION"},
      {0x00080070, Expect::Value, "Dorarer"},
      {0x00080090, Expect::Value, "NONE"},
      {0x00081030, Expect::Value, "Dental Exam"},
      {0x0008103E, Expect::Value, "Intra-oral X-ray Exam"},
      {0x00081090, Expect::Value, "Sevrin"},
      {0x00100010, Expect::Empty, nullptr},  // the host fills the patient
      {0x00102201, Expect::Absent, nullptr},
      {0x00102202, Expect::Absent, nullptr},
      {0x00180015, Expect::Value, "JAW"},
      {0x00181164, Expect::Value, "0.05\\0.05"},
      {0x00181508, Expect::Value, "NONE"},
      {0x00187004, Expect::Value, "DIRECT"},
      {0x0020000D, Expect::Value, "1.2.826.0.1.3680043.10.1435.2.7"},
      {0x0020000E, Expect::Value, "1.2.826.0.1.3680043.10.1435.3.7"},
      {0x00200011, Expect::Value, "3"},
      {0x00200013, Expect::Value, "1"},
      {0x00200020, Expect::Value, "H\\L\\A"},
      {0x00200062, Expect::Value, "L"},
      {0x00204000, Expect::Value, nullptr},
      {0x00280030, Expect::Value, "0.05\\0.05"},
      {0x00280034, Expect::Absent, nullptr},  // 1:1 is implied
      {0x00280100, Expect::Value, "16"},
      {0x00280101, Expect::Value, "12"},
      {0x00280102, Expect::Value, "11"},
      {0x00280106, Expect::Value, "0"},
      {0x00280107, Expect::Value, "4095"},
      {0x00280301, Expect::Value, "NO"},
      {0x00281040, Expect::Value, "LIN"},
      {0x00281041, Expect::Value, "-1"},
      {0x00281050, Expect::Value, "2048"},
      {0x00281051, Expect::Value, "4096"},
      {0x00281052, Expect::Value, "0"},
      {0x00281054, Expect::Value, "US"},
      {0x00282110, Expect::Value, "00"},
      {0x00324000, Expect::Value, "Dental Exam"},
      {0x20500020, Expect::Value, "IDENTITY"},
      {0x00041400, Expect::Absent, nullptr},
  };
  CheckAttributes(ds, cases, std::size(cases));
  CString uid = GetElementText(ds, 0x00080018);
  EXPECT_TRUE(IsValidDicomUID(uid));
  // DICOM limits a UID to 64 characters.
  EXPECT_LE(uid.GetLength(), 64);
  // The file meta header repeats the instance UID of the dataset, and the two must agree for the
  // file to be consistent.
  EXPECT_EQ(GetElementText(ds, 0x00020003), uid);
  EXPECT_EQ(GetImageBitsStored(ds.GetImage()), 12u);
}

// The bitmap is still the 16-bit one with values up to 4095. Only the capture flag asks for 8
// bits, so the allocated size and the window must follow the flag: width 2^8 = 256 and centre 128.
TEST_F(CapturedDataset, EightBitCaptureDepthStoresEightBits) {
  CaptureParameters p;
  p.eightBitCapture = true;
  auto w = Build(16, Teeth(Tooth(3)), p);
  const AttributeCase cases[] = {
      {0x00280100, Expect::Value, "8"},
      {0x00281050, Expect::Value, "128"},
      {0x00281051, Expect::Value, "256"},
  };
  CheckAttributes(w->m_dataset, cases, std::size(cases));
}

// The one parameter may hold either a complete instance UID or a root to generate from. The cases
// tell the two apart by length and validity.
TEST_F(CapturedDataset, TwoImagesNeverShareAnInstanceUid) {
  CaptureParameters p;
  p.instanceUidOrRoot = "1.2.826.0.1.3680043.10.1435.9.1";  // 31 characters: used as it is
  auto a = Build(8, Teeth(Tooth(1)), p);
  EXPECT_EQ(a->GetSOPInstanceUID(), p.instanceUidOrRoot.c_str());
  // The root has 11 characters, so the first 12 of a generated UID are the root and the dot after
  // it. Two builds with equal parameters must still get different UIDs.
  p.instanceUidOrRoot = "1.2.40.0.99";  // a root
  auto b = Build(8, Teeth(Tooth(1)), p);
  auto c = Build(8, Teeth(Tooth(1)), p);
  EXPECT_NE(b->GetSOPInstanceUID(), c->GetSOPInstanceUID());
  EXPECT_EQ(b->GetSOPInstanceUID().Left(12), "1.2.40.0.99.");
  // A root too long for the generated components falls back to the default root.
  p.instanceUidOrRoot = "1.2.826.0.1.3680043.10.1435";
  auto e = Build(8, Teeth(Tooth(1)), p);
  EXPECT_LE(e->GetSOPInstanceUID().GetLength(), 64);
  EXPECT_TRUE(IsValidDicomUID(e->GetSOPInstanceUID()));
  // This text has 32 characters, one more than the UID accepted above, but the component "09" has
  // a leading zero and "x" is no digit. The image must still end up with a valid UID.
  p.instanceUidOrRoot = "1.2.826.0.1.3680043.10.1435.09.x";  // long but not a UID
  auto d = Build(8, Teeth(Tooth(1)), p);
  EXPECT_TRUE(IsValidDicomUID(d->GetSOPInstanceUID()));
}

TEST(TeethTexts, LateralityAndOrientation) {
  struct Case {
    TeethSet teeth;
    const char* laterality;
    const char* orientation;
  };
  // In Universal numbers, 1 to 8 and 25 to 32 lie on the right, 9 to 24 on the left. Teeth 8 and 9
  // meet at the midline, so the laterality is B and the orientation drops its side letter. With no
  // teeth at all, B and a plain H remain.
  const Case cases[] = {
      {Teeth(0), "B", "H"},
      {Teeth(Tooth(9)), "L", "H;L;A"},
      {Teeth(Tooth(1) | Tooth(32)), "R", "H;R;P"},
      {Teeth(Tooth(17) | Tooth(18)), "L", "H;L;P"},
      {Teeth(Tooth(8) | Tooth(9)), "B", "H;A"},
      {Teeth(Tooth(6)), "R", "H;R;A"},           // permanent canine: anterior
      {Teeth(0, uint64_t{1} << 2), "R", "H;R;P"},  // deciduous canine C: posterior
      // A canine chart lays deciduous teeth out as permanent ones.
      {Teeth(0, Tooth(9), TeethChartCanine), "L", "H;L;A"},
  };
  // Each message prints the other expected column, which helps to find the failing row.
  for (const Case& c : cases) {
    EXPECT_EQ(TeethToImageLaterality(&c.teeth), c.laterality) << c.orientation;
    EXPECT_EQ(TeethToPatientOrientation(&c.teeth), c.orientation) << c.laterality;
  }
  // A null set gives empty texts, unlike a set without teeth, which gives B and H.
  EXPECT_EQ(TeethToImageLaterality(nullptr), "");
  EXPECT_EQ(TeethToPatientOrientation(nullptr), "");
}

// The stored orientation need not equal the text from TeethToPatientOrientation. For teeth 1 and
// 32 that text is H;R;P, yet the dataset holds A\H, while teeth 17 and 18 keep all three values.
TEST_F(CapturedDataset, OrientationCompletion) {
  auto w = Build(8, Teeth(Tooth(1) | Tooth(32)));
  EXPECT_EQ(GetElementText(w->m_dataset, 0x00200020, true, "\\"), "A\\H");
  auto v = Build(8, Teeth(Tooth(17) | Tooth(18)));
  EXPECT_EQ(GetElementText(v->m_dataset, 0x00200020, true, "\\"), "H\\L\\P");
}

TEST_F(CapturedDataset, CodedTeethAndNoTeeth) {
  // Deciduous teeth are named by the letters A to T, so bit 19 is tooth T, listed in the comment
  // as PAT. Its code follows those of the permanent teeth.
  auto w = Build(8, Teeth(Tooth(8) | Tooth(9), uint64_t{1} << 19));
  Element seq = w->m_dataset.GetElement(0x00082228);
  ASSERT_EQ(seq.GetCount(), 3u);
  const char* codes[] = {"T-54280", "T-54290", "T-54750"};
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(GetElementText(seq.GetDataset(i), 0x00080100), codes[i]);
  EXPECT_EQ(GetElementText(w->m_dataset, 0x00204000), "PA8, PA9, PAT");
  // Without teeth the sequence is still written, with no items, and the anatomic region is coded
  // as T-D1217, the maxilla and mandible together.
  auto none = Build(8, Teeth(0));
  Element empty = none->m_dataset.GetElement(0x00082228);
  ASSERT_FALSE(empty.IsEmpty());
  EXPECT_EQ(empty.GetCount(), 0u);
  EXPECT_EQ(GetElementText(FindElementDeep(none->m_dataset, 0x00082218).GetDataset(0), 0x00080100), "T-D1217");
}

TEST_F(CapturedDataset, VeterinarySpeciesAndBreed) {
  CaptureParameters p;
  p.speciesCode = "L-80700";
  p.breedCode = "KCAN-1";
  auto w = Build(16, Teeth(Tooth(9), 0, TeethChartCanine), p);
  const Dataset& ds = w->m_dataset;
  EXPECT_EQ(GetElementText(ds, 0x00102201), "Canine species");
  EXPECT_EQ(GetElementText(ds, 0x00102292), "Abruzzenhund dog breed");
  EXPECT_EQ(GetElementText(ds.GetElement(0x00102202).GetDataset(0), 0x00080102), "SRT");
  EXPECT_EQ(GetElementText(ds.GetElement(0x00102293).GetDataset(0), 0x00080100), "KCAN-1");
  // The chart type is found again from the stored species; 3 is the value of TeethChartCanine.
  EXPECT_EQ(GetDatasetTeethSpecies(ds), 3u);
}

// Filling keeps a usable value and replaces one it does not accept: the window centre 100 stays,
// while the rescale type "unspecified" becomes US.
TEST(FillRules, PresentValuesStayAndBrokenOnesAreMended) {
  Dataset ds;
  SetElementString(ds, 0x00281054, "unspecified", true);
  SetElementInt64(ds, 0x00281050, 100, true);
  Element ratio = ds.AddElement(0x00280034);
  // The 4:3 ratio is reset to 1:1, but only in the first two values; the stray third value, 9, is
  // left alone.
  ratio.SetInt64(0, 4), ratio.SetInt64(1, 3), ratio.SetInt64(2, 9);
  FillMissingImageAttributes(ds);
  EXPECT_EQ(GetElementText(ds, 0x00281054), "US");
  EXPECT_EQ(GetElementText(ds, 0x00281050), "100");
  EXPECT_EQ(GetElementText(ds, 0x00280034, true, "\\"), "1\\1\\9");
  // HU is accepted, so a second fill must not turn it into US.
  SetElementString(ds, 0x00281054, "HU", true);
  FillMissingImageAttributes(ds);
  EXPECT_EQ(GetElementText(ds, 0x00281054), "HU");
}

TEST(ImageTypeMarks, GhostedRetakenDerived) {
  Dataset ds;
  CStringArray values;
  // The mark belongs in the fourth value, so the empty third one has to stay as a placeholder.
  // Marking the image as ghosted overwrites RETAKEN in that place, which is why the image no
  // longer counts as retaken.
  for (const char* v : {"ORIGINAL", "PRIMARY", "", "RETAKEN"}) values.Add(v);
  SetElementStrings(ds, 0x00080008, values, true);
  EXPECT_TRUE(IsRetakenImage(ds));
  EXPECT_TRUE(MarkImageGhosted(ds));
  EXPECT_EQ(GetElementText(ds, 0x00080008, true, "\\"), "ORIGINAL\\PRIMARY\\\\GHOSTED");
  EXPECT_TRUE(IsGhostedImage(ds));
  EXPECT_FALSE(IsRetakenImage(ds));
  EXPECT_TRUE(HasPrimaryOrSecondaryImageType(ds));

  values.RemoveAll();
  for (const char* v : {"ORIGINAL", "PRIMARY", "GHOSTED"}) values.Add(v);
  SetElementStrings(ds, 0x00080008, values, true);
  EXPECT_FALSE(IsGhostedImage(ds));  // the third value is not a mark

  // The reference is made from the instance and class UIDs of the source, so both are set first.
  // Before the call ds is marked ORIGINAL; afterwards it counts as derived and gives back the UID
  // of its source.
  Dataset source;
  SetElementString(source, 0x00080018, "1.2.3.4", true);
  SetElementString(source, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", true);
  ASSERT_TRUE(AddSourceImageReference(source, ds));
  CString referenced;
  EXPECT_TRUE(IsDerivedImage(ds, &referenced));
  EXPECT_EQ(referenced, "1.2.3.4");
  EXPECT_TRUE(HasDerivedImageType(ds));
}

// With true as the third argument each comment becomes a value of its own and the separator does
// not appear. With false the comments share one value, with the separator between them. An empty
// comment is refused.
TEST(Comments, AsNewValueOrJoined) {
  Dataset ds;
  EXPECT_FALSE(AddImageComment(ds, "", true, "\n"));
  AddImageComment(ds, "one", true, "\n");
  AddImageComment(ds, "two", true, "\n");
  AddImageComment(ds, "three", true, "\n");
  EXPECT_EQ(GetElementText(ds, 0x00204000, true, "|"), "one|two|three");
  Dataset joined;
  AddImageComment(joined, "a", false, "; ");
  AddImageComment(joined, "b", false, "; ");
  EXPECT_EQ(GetElementText(joined, 0x00204000), "a; b");
}

// The source has a date but no time, so the date is copied and the time already in the target
// survives.
TEST(Copies, AcquisitionTimesCopyOnlyWhatTheSourceHas) {
  Dataset source, target;
  SetElementString(source, 0x00080022, "20240305", true);
  SetElementString(target, 0x00080032, "101010", true);
  CopyAcquisitionAndContentDateTime(source, target);
  EXPECT_EQ(GetElementText(target, 0x00080022), "20240305");
  EXPECT_EQ(GetElementText(target, 0x00080032), "101010");
}

// The files the native checks read: what a host receives, saved as Part 10.
TEST_F(CapturedDataset, WritesSamplesForTheNativeChecks) {
  struct Sample {
    const char* name;
    uint32_t bits;
    TeethSet teeth;
    const char* species;
    const char* breed;
  };
  // The 16-bit rows carry 12-bit data, because Build limits those bitmaps to 4095.
  const Sample samples[] = {
      {"captured-human-12bit-tooth9", 16, Teeth(Tooth(9)), "", ""},
      {"captured-human-12bit-molars", 16, Teeth(Tooth(1) | Tooth(2) | Tooth(32)), "", ""},
      {"captured-human-8bit-incisors", 8, Teeth(Tooth(8) | Tooth(9) | Tooth(24) | Tooth(25)), "", ""},
      {"captured-human-8bit-noteeth", 8, Teeth(0), "", ""},
      {"captured-vet-12bit-canine", 16, Teeth(Tooth(9) | Tooth(10), 0, TeethChartCanine), "L-80700", "KCAN-1"},
      {"captured-vet-12bit-alano", 16, Teeth(Tooth(4), 0, TeethChartCanine), "L-80700", "L-80980"},
      {"captured-vet-8bit-feline", 8, Teeth(Tooth(3), 0, TeethChartFeline), "L-80A00", "KFEL-1"},
  };
  for (const Sample& s : samples) {
    CaptureParameters p;
    p.speciesCode = s.species;
    p.breedCode = s.breed;
    // Build also replaces the fixture's bitmap, so the pixels written below belong to the same
    // sample as the dataset.
    auto w = Build(s.bits, s.teeth, p);
    std::string base = sample::SamplePath(s.name);
    ASSERT_HRESULT_SUCCEEDED(Kx_WriteDicomFile(w->m_dataset.Get(), (base + ".dcm").c_str())) << s.name;
    ASSERT_TRUE(sample::WriteFile(base + ".raw", dib->topDownPixels)) << s.name;
  }
}

}  // namespace

namespace {

// The fourth argument of CopyElement limits the copy to a target without a value, and the fifth
// removes the target element when the source has none.
TEST(Copies, OnlyIntoEmptyAndRemoveWhenMissing) {
  Dataset source, target;
  SetElementString(source, 0x00100010, "Doe^Jane", true);
  SetElementString(target, 0x00100010, "Roe^Rick", true);
  CopyElement(source, target, 0x00100010, true, false);
  EXPECT_EQ(GetElementText(target, 0x00100010), "Roe^Rick");
  // Writing an empty string leaves the element present without a value, which counts as free for
  // the copy.
  SetElementString(target, 0x00100010, "", true);
  EXPECT_TRUE(IsElementEmpty(target, 0x00100010));
  CopyElement(source, target, 0x00100010, true, false);
  EXPECT_EQ(GetElementText(target, 0x00100010), "Doe^Jane");
  SetElementString(target, 0x00100020, "42", true);
  CopyElement(source, target, 0x00100020, false, true);
  EXPECT_TRUE(target.GetElement(0x00100020).IsEmpty());
  EXPECT_FALSE(IsElementEmpty(Dataset(nullptr), 0x00100010));
}

// Dates are added from the lowest rank up, so each check shows the new one winning over those
// still in the dataset: study date, then content date and time, then the combined acquisition date
// and time. A date without a time counts as midnight, and a null dataset gives 0.
TEST(AcquisitionTime, FirstDateThatIsThere) {
  Dataset ds;
  SetElementString(ds, 0x00080020, "20200101", true);
  EXPECT_DOUBLE_EQ(GetImageAcquisitionDateTime(ds), static_cast<double>(COleDateTime(2020, 1, 1, 0, 0, 0)));
  SetElementString(ds, 0x00080023, "20210202", true);
  SetElementString(ds, 0x00080033, "030405", true);
  EXPECT_DOUBLE_EQ(GetImageAcquisitionDateTime(ds), static_cast<double>(COleDateTime(2021, 2, 2, 3, 4, 5)));
  SetElementString(ds, 0x0008002A, "20220303101112", true);
  EXPECT_DOUBLE_EQ(GetImageAcquisitionDateTime(ds), static_cast<double>(COleDateTime(2022, 3, 3, 10, 11, 12)));
  EXPECT_EQ(GetImageAcquisitionDateTime(Dataset(nullptr)), 0.0);
}

TEST(ExamTexts, FallbacksByModalityAndBodyPart) {
  struct Case {
    const char* modality;
    const char* bodyPart;
    const char* series;
    const char* comment;
    const char* study;
    const char* seriesText;
    const char* commentText;
  };
  // A given series text or comment is used unchanged. Empty ones are derived from the modality or,
  // without one, from the body part: HAND gives "HAND Exam". With neither, the text is "General
  // Exam".
  const Case cases[] = {
      {"IO", "", "Full mouth", "Note", "Dental Exam", "Full mouth", "Note"},
      {"M3D", "", "", "", "STL Volume", "Encapsulated STL Exam", "Encapsulated STL Exam"},
      {"", "HAND", "", "", "HAND Exam", "HAND Exam", "HAND Exam"},
      {"", "", "", "", "General Exam", "General Exam", "General Exam"},
  };
  for (const Case& c : cases) {
    Dataset ds;
    // An empty column leaves the element out altogether instead of writing an empty one.
    if (*c.modality) SetElementString(ds, 0x00080060, c.modality, true);
    if (*c.bodyPart) SetElementString(ds, 0x00180015, c.bodyPart, true);
    // The comment comes before the series text here, the reverse of the columns in the table.
    SetExamDescriptions(ds, c.comment, c.series, nullptr);
    EXPECT_EQ(GetElementText(ds, 0x00081030), c.study) << c.modality << c.bodyPart;
    EXPECT_EQ(GetElementText(ds, 0x00324000), c.study) << c.modality << c.bodyPart;
    EXPECT_EQ(GetElementText(ds, 0x0008103E), c.seriesText) << c.modality << c.bodyPart;
    EXPECT_EQ(GetElementText(ds, 0x00204000), c.commentText) << c.modality << c.bodyPart;
  }
}

TEST(SplitText, PartsAtTheSeparatorAndBackslash) {
  Dataset ds;
  // The text is cut at the given separator and also at the backslash, DICOM's own value separator,
  // and the blanks around a part are dropped.
  EXPECT_TRUE(SetElementTextSplit(ds, 0x00080008, "ORIGINAL ; PRIMARY\\X", true, ";"));
  EXPECT_EQ(GetElementText(ds, 0x00080008, true, "|"), "ORIGINAL|PRIMARY|X");
  EXPECT_FALSE(SetElementTextSplit(ds, 0x00181020, "a;b", false, ";"));
}

TEST_F(CapturedDataset, AnAnimalCarriesThePatientAttributesRequiredForAnimals) {
  CaptureParameters p;
  p.speciesCode = "L-80700";
  p.breedCode = "no such breed";
  auto w = Build(16, Teeth(Tooth(9), 0, TeethChartCanine), p);
  // Set on its own, an unknown breed code removes the breed elements. In the finished dataset they
  // are back without a value, as are the other attributes an animal needs.
  const AttributeCase cases[] = {
      {0x00102201, Expect::Value, nullptr},
      {0x00102292, Expect::Empty, nullptr},  // an unknown breed: present, for the host to fill
      {0x00102293, Expect::Empty, nullptr},
      {0x00102294, Expect::Empty, nullptr},
      {0x00102297, Expect::Empty, nullptr},
      {0x00102299, Expect::Empty, nullptr},
      {0x00102203, Expect::Empty, nullptr},
  };
  CheckAttributes(w->m_dataset, cases, std::size(cases));
  // What the host set already stays.
  w->SetElementText(0x00102297, "Doe^Jane", true);
  // Filling runs a second time here and must not clear or replace the value just set.
  FillMissingImageAttributes(w->m_dataset);
  EXPECT_EQ(GetElementText(w->m_dataset, 0x00102297), "Doe^Jane");
}

// 0xF1 is the n with tilde in Latin-1, the set that ISO_IR 100 declares. In these literals a hex
// escape runs on over any hex digits that follow it, so a letter from a to f straight after one
// would become part of it.
TEST_F(CapturedDataset, TextsAboveAsciiDeclareTheirCharacterSet) {
  auto human = Build(16, Teeth(Tooth(9)));
  EXPECT_TRUE(human->m_dataset.GetElement(0x00080005).IsEmpty()) << "pure ASCII stays as it is";

  CaptureParameters p;
  p.speciesCode = "L-80700";
  p.breedCode = "L-80980";
  auto dog = Build(16, Teeth(Tooth(9), 0, TeethChartCanine), p);
  const Dataset& ds = dog->m_dataset;
  EXPECT_EQ(GetElementText(ds, 0x00080005), "ISO_IR 100");
  EXPECT_EQ(GetElementText(ds, 0x00102292), "Alano Espa\xF1ol dog breed");
  Element item = ds.GetElement(0x00102293).GetFirstDataset().GetElement(0x00080104);
  EXPECT_EQ(item.GetFirstString().ToCString(), "Alano Espa\xF1ol dog breed") << "items too";

  // A character the Western set lacks (the euro sign of the ANSI page) becomes "?".
  dog->SetElementText(0x00204000, "Cost \x80 5", true);
  // The character set is dealt with while filling, so a text changed later needs another pass.
  FillMissingImageAttributes(ds);
  EXPECT_EQ(GetElementText(ds, 0x00204000), "Cost ? 5");
  EXPECT_EQ(GetElementText(ds, 0x00080005), "ISO_IR 100");
}

}  // namespace
