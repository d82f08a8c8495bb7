// The dental definition files: the teeth-definition and body-chart text
// files and the binary progression files. Outlines read are drawn, and
// progression entries described and looked up, as the charts and the
// scanner do.
#include <cmath>
#include <memory>

#include "FuzzSupport.h"
#include "Seeds.h"
#include "dental/BodyChartDefinitionSet.h"
#include "dental/KSPToothProgression.h"
#include "dental/KSPToothProgressionEntry.h"
#include "dental/TeethDefinitionSet.h"
#include "support/Translator.h"

namespace fuzz {

namespace {

// A normalised outline lies within -1 to 1 and is drawn without trouble.
class OutlineChecker {
public:
  // The bitmap is made compatible with a memory DC that still holds its initial one-bit bitmap, so
  // it is monochrome. The object selected before is kept because the destructor has to put it
  // back.
  OutlineChecker() {
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateCompatibleBitmap(m_dc, 64, 64);
    m_previous = SelectObject(m_dc, m_bitmap);
  }
  ~OutlineChecker() {
    // GDI does not delete a bitmap while it is selected into a DC, so the old object goes back in
    // first. In another order the bitmap would outlive the run and count as a leaked GDI object.
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  OutlineChecker(const OutlineChecker&) = delete;
  OutlineChecker& operator=(const OutlineChecker&) = delete;

  void Check(CKSPVectorObject& outline, Findings* findings) {
    for (int e = 0; e < outline.GetEntryCount(); ++e) {
      const CKSPVectorObjectEntry* polygon = outline.GetEntry(e);
      for (int p = 0; p < polygon->GetPointCount(); ++p) {
        const CKSPRealPoint& point = polygon->GetPoint(p);
        // Each comparison is negated instead of written as "greater than", because a comparison
        // with NaN is false and the negation then reports it. The 1e-9 leaves room for rounding:
        // 1.0000000001 passes, 1.001 does not.
        if (!(std::fabs(point.x) <= 1 + 1e-9) || !(std::fabs(point.y) <= 1 + 1e-9)) {
          findings->Add("an outline point lies outside the normalised square (or is not a number)");
          // One bad point ends the check of this outline, so it yields a single finding and is not
          // drawn.
          return;
        }
      }
    }
    outline.Draw(m_dc, 0, 0, 64, 64, false);
    outline.Draw(m_dc, 0, 0, 64, 64, true);
  }

private:
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
};

// Each run writes the input to the scratch file, loads it, checks and draws the outlines, then
// prepares the tooth records. The checks also run after a refused load, on whatever the set holds
// by then.
class TeethDefinitionTarget : public FuzzTarget {
public:
  const char* Name() const override { return "teeth_definition"; }
  bool IsText() const override { return true; }
  bool Prepare(const std::string& scratch) override {
    m_path = scratch + "\\KSP_TeethDefinition.TDF";
    return true;
  }
  std::vector<Bytes> Seeds() override { return BinFiles("KSP_TeethDefinition.TDF"); }

  void Run(const Bytes& input, Findings* findings) override {
    // Without the file there is nothing to read, so a failed write ends the run without a finding.
    if (!WriteFileBytes(m_path, input)) return;
    auto set = std::make_unique<TeethDefinitionSet>();
    // A text left by an earlier run would otherwise pass for the explanation of this refusal.
    ClearLastError();
    if (set->LoadFromFile(m_path.c_str())) findings->Accepted();
    else ExpectLastErrorText("the teeth-definition reader", findings);
    // The DC and bitmap belong to this run alone, so they are gone again when the runner counts
    // GDI objects after it.
    OutlineChecker outlines;
    for (TeethDefinition& definition : set->m_definitions)
      for (TeethDefinitionTooth& tooth : definition.m_teeth) {
        // The source is a zero-based index and matters only when the tooth is a reflection. With 3
        // teeth, source 2 is fine and source 3 is reported.
        if (tooth.m_reflectSource >= definition.GetToothCount() && tooth.m_reflection)
          findings->Add("a tooth reflects a record the definition does not have");
        outlines.Check(tooth.m_outline, findings);
      }
    // What the charts do before they lay the teeth out.
    for (uint32_t chart = 0; chart <= 5; ++chart) set->EnsureToothRecords(chart);
    // Compared last, so that a change made by the load or by any later step is noticed.
    ExpectFileUnchanged(m_path, input, findings);
  }

private:
  std::string m_path;
};

class BodyChartTarget : public FuzzTarget {
public:
  const char* Name() const override { return "body_chart"; }
  bool IsText() const override { return true; }
  bool Prepare(const std::string& scratch) override {
    m_path = scratch + "\\KSP_BodyChartDefinition.TDF";
    return true;
  }
  std::vector<Bytes> Seeds() override { return BinFiles("KSP_BodyChartDefinition.TDF"); }

  void Run(const Bytes& input, Findings* findings) override {
    if (!WriteFileBytes(m_path, input)) return;
    BodyChartDefinitionSet set;
    ClearLastError();
    if (set.LoadFromFile(m_path.c_str())) findings->Accepted();
    else ExpectLastErrorText("the body-chart reader", findings);
    OutlineChecker outlines;
    for (BodyChartDefinition& definition : set.m_definitions)
      for (auto& part : definition.m_bodyParts) {
        // Codes 1 to 25 are the accepted range, so a kept part with code 0 or 26 is reported.
        if (part->m_code < 1 || part->m_code > 25) findings->Add("a body part of unknown code was kept");
        outlines.Check(part->m_outline, findings);
      }
    ExpectFileUnchanged(m_path, input, findings);
  }

private:
  std::string m_path;
};

class ProgressionTarget : public FuzzTarget {
public:
  const char* Name() const override { return "progression"; }
  bool Prepare(const std::string& scratch) override {
    m_path = scratch + "\\input.Progression";
    return true;
  }
  std::vector<Bytes> Seeds() override { return BinFiles("*.Progression"); }

  // Most results here are dropped on purpose: the calls are made to see whether entries built from
  // arbitrary bytes can crash, hang or leak. What is checked is the refusal text, the name read
  // and the unchanged file.
  void Run(const Bytes& input, Findings* findings) override {
    if (!WriteFileBytes(m_path, input)) return;
    CKSPToothProgression progression;
    ClearLastError();
    if (progression.LoadFromFile(m_path.c_str())) findings->Accepted();
    else ExpectLastErrorText("the progression reader", findings);
    // Entries from the file drive the descriptions, the charts' counts and
    // the orientation lookup.
    CString text;
    for (int i = 0; i < progression.m_entries.GetSize(); ++i) {
      const _KSPToothProgressionEntry& entry = progression.m_entries[i];
      // Both descriptions write into the same string, so each call also meets the text left by the
      // one before.
      DescribeProgressionEntry(&text, &entry);
      DescribeProgressionEntryBrief(&text, &entry);
      progression.GetOrientationForTeeth(&entry.teeth);
      progression.GetOrientationForMasks(entry.teeth.permanentMask, entry.teeth.deciduousMask);
    }
    progression.HasPromptedEntries();
    progression.HasPermanentTeeth();
    progression.HasDeciduousTeeth();

    // A failed read leaves the caller's texts as they were.
    CString name = "kept name", description = "kept description";
    // The texts are compared only when the read returns false, since a successful read may replace
    // them. If either text differs, one finding covers both.
    if (!ReadProgressionNameAndDescription(m_path.c_str(), &name, &description) &&
        (name != "kept name" || description != "kept description"))
      findings->Add("a failed name read changed the caller's texts");
    ExpectFileUnchanged(m_path, input, findings);
  }

private:
  std::string m_path;
};

}  // namespace

// The list takes ownership of the targets, and their order here is the order in which they are
// listed and run.
void AddDentalTargets(std::vector<std::unique_ptr<FuzzTarget>>* targets) {
  targets->push_back(std::make_unique<TeethDefinitionTarget>());
  targets->push_back(std::make_unique<BodyChartTarget>());
  targets->push_back(std::make_unique<ProgressionTarget>());
}

}  // namespace fuzz
