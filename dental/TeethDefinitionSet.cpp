/*
 * Loads the tooth outlines of six dentitions from one definition file and hands them out by chart
 * type. LoadFromFile walks the file once; for each definition a reader takes the header, then one
 * record per tooth, and at the end fills in the teeth given as reflections of others. Records stay
 * in file order, and each carries the index from its own label. EnsureToothRecords adds plain
 * records where a definition was not read, so that GetDefinition can return a slot with a full
 * count.
 */
#include "dental/TeethDefinitionSet.h"

#include <climits>
#include <cstdlib>

#include "support/InitOrder.h"
#include "dental/KSPDefinitionReader.h"
#include "dental/TeethSet.h"
#include "support/Translator.h"

TeethDefinitionSet TheTeethDefinitionSet SEVRIN_INIT_ORDER(kInitOrderTeethDefinitions);

namespace {

// Definitions follow each other in this order in the file.
constexpr int kSlotOfFilePosition[TeethDefinitionSet::kSlotCount] = {0, 1, 2, 4, 3, 5};
constexpr unsigned kUnknownWordCode = 4;

// Digits give the number minus one, anything else the letter's distance from "A".
std::int64_t LabelIndex(const CString& word) {
  char first = word[0];
  if (first >= '0' && first <= '9') {
    // Parsing stops at the first character that is not a digit, so "14" and "14B" both give index
    // 13.
    long long number = std::strtoll(word, nullptr, 10);  // saturates on overflow
    // A saturated value and a label of 0 both end up as -1, which the callers' range checks
    // reject.
    return number == LLONG_MAX ? -1 : number - 1;
  }
  // Just the first character counts: "A" gives 0 and "T" gives 19, while a character sorted before
  // "A" gives a negative index.
  return static_cast<std::int64_t>(first) - 'A';
}

class TeethDefinitionReader {
public:
  explicit TeethDefinitionReader(CKSPDefinitionReader& reader) : m_reader(reader) {}

  bool ReadDefinition(TeethDefinition* definition);

private:
  bool ReadSpecies(std::uint32_t* species);
  bool ReadDentition(std::uint32_t* deciduous);
  bool ReadTooth(TeethDefinition* definition, std::uint32_t position, std::uint32_t count);
  void ResolveReflections(TeethDefinition* definition);

  CKSPDefinitionReader& m_reader;
};

// Fills the definition in the order of the file; the || chain stops at the first failure. After
// false the definition may be partly filled, so LoadFromFile clears it.
bool TeethDefinitionReader::ReadDefinition(TeethDefinition* definition) {
  definition->Clear();
  if (!ReadSpecies(&definition->m_species) || !ReadDentition(&definition->m_deciduous) ||
      !m_reader.ReadVersion(&definition->m_version) || !m_reader.ReadCoordinateType(&definition->m_real) ||
      !m_reader.ReadFlip(&definition->m_flipX, &definition->m_flipY))
    return false;
  std::uint32_t count = GetToothCount(definition->m_species, definition->m_deciduous == 0);
  definition->m_teeth.resize(count);
  for (std::uint32_t position = 0; position < count; ++position)
    if (!ReadTooth(definition, position, count)) return false;
  // Has to wait for the last record, since a reflection may name a tooth further on in the file.
  ResolveReflections(definition);
  return true;
}

bool TeethDefinitionReader::ReadSpecies(std::uint32_t* species) {
  CString word;
  if (!m_reader.ReadRequiredWord(&word, kDefinitionHeaderWordLength, "Missing species specification")) return false;
  static const struct { const char* keyword; std::uint32_t species; } kSpecies[] = {
      {"HUMAN", TeethChartHuman},   {"VETGENERAL", TeethChartVeterinary}, {"CANINE", TeethChartCanine},
      {"FELINE", TeethChartFeline}, {"EQUINE", TeethChartEquine},
  };
  for (const auto& s : kSpecies)
    if (CKSPDefinitionReader::StartsWithKeyword(word, s.keyword, 5)) {
      *species = s.species;
      return true;
    }
  SetLastErrorText(kUnknownWordCode, "Unrecognized species specified (%s)", word.GetString());
  return false;
}

bool TeethDefinitionReader::ReadDentition(std::uint32_t* deciduous) {
  CString word;
  if (!m_reader.ReadRequiredWord(&word, kDefinitionHeaderWordLength, "Missing adult/deciduous specification"))
    return false;
  if (CKSPDefinitionReader::StartsWithKeyword(word, "ADULT", 5)) {
    *deciduous = 0;
  } else if (CKSPDefinitionReader::StartsWithKeyword(word, "DECIDUOUS", 9)) {
    *deciduous = 1;
  } else {
    SetLastErrorText(kUnknownWordCode, "Unrecognized specification type (%s)", word.GetString());
    return false;
  }
  return true;
}

// Reads the label, the kind word and what that kind calls for. A reflection stores just its source
// here; a kind word that is neither a reflection nor COPY is taken as a tooth with its own
// objects.
bool TeethDefinitionReader::ReadTooth(TeethDefinition* definition, std::uint32_t position, std::uint32_t count) {
  TeethDefinitionTooth& tooth = definition->m_teeth[position];
  CString label;
  if (!m_reader.ReadRequiredWord(&label, kDefinitionRecordWordLength, "Missing tooth label")) return false;
  label.MakeUpper();
  std::int64_t index = LabelIndex(label);
  if (index < 0 || index >= count) {
    SetLastErrorText(kDefinitionWordErrorCode, "Invalid tooth label (%s)", label.GetString());
    return false;
  }
  tooth.m_index = static_cast<std::uint32_t>(index);

  CString kind;
  if (!m_reader.ReadRequiredWord(&kind, kDefinitionRecordWordLength, "Missing Specified/Reflect definition"))
    return false;
  std::uint32_t reflection = kind.CompareNoCase("REFLECTLR") == 0     ? ToothReflectionLeftRight
                             : kind.CompareNoCase("REFLECTTB") == 0   ? ToothReflectionTopBottom
                             : kind.CompareNoCase("REFLECTLRTB") == 0 ? ToothReflectionBoth
                                                                      : ToothReflectionNone;
  if (reflection != ToothReflectionNone) {
    CString reference;
    if (!m_reader.ReadRequiredWord(&reference, kDefinitionRecordWordLength, "Missing reflect references"))
      return false;
    std::int64_t source = LabelIndex(reference);
    if (source < 0 || source >= count) {
      SetLastErrorText(kDefinitionWordErrorCode, "Invalid reflect reference (%s)", reference.GetString());
      return false;
    }
    // Used later as a position in m_teeth, so the reference counts records in file order, not
    // m_index values.
    tooth.m_reflectSource = static_cast<std::uint32_t>(source);
    tooth.m_reflection = reflection;
    return true;
  }

  if (kind.CompareNoCase("COPY") == 0) {
    if (position == 0) {
      SetLastErrorText(kDefinitionWordErrorCode, "Can not specify 'copy' for first tooth");
      return false;
    }
    // A copy of a reflected record is reflected the same way.
    const TeethDefinitionTooth& previous = definition->m_teeth[position - 1];
    // m_index is left out, as the copy keeps its own label. If the previous record is a
    // reflection, its outline is still empty here and both are resolved later from the same
    // source.
    tooth.m_outline = previous.m_outline;
    tooth.m_noOutline = previous.m_noOutline;
    tooth.m_reflectSource = previous.m_reflectSource;
    tooth.m_reflection = previous.m_reflection;
    return true;
  }

  std::uint32_t objects = 0;
  if (!m_reader.ReadCount(&objects, "Unable to read number of tooth objects")) return false;
  if (objects == 0) {
    // Tells ResolveReflections that the outline is empty by definition and not still to come;
    // records reflecting this one take the mark over.
    tooth.m_noOutline = 1;
    return true;
  }
  if (!m_reader.ReadObjects(&tooth.m_outline, objects, definition->m_real != 0)) return false;
  tooth.m_outline.CenterOnOrigin();
  tooth.m_outline.Normalize();
  // The flips follow the centring, so they turn the outline about its own middle. Copies and
  // reflections take the outline already flipped and are not flipped again.
  if (definition->m_flipX) tooth.m_outline.MirrorLeftRight();
  if (definition->m_flipY) tooth.m_outline.MirrorTopBottom();
  return true;
}

// Passes over the records until one resolves nothing: records that reflect
// each other in a cycle, or an empty record, stay without an outline.
void TeethDefinitionReader::ResolveReflections(TeethDefinition* definition) {
  std::vector<TeethDefinitionTooth>& teeth = definition->m_teeth;
  // Repeats because a source may itself be a reflection. If record 0 reflects 1, 1 reflects 2 and
  // 2 has objects, the first pass fills 1, the second fills 0 and the third changes nothing. A
  // resolved record is skipped from then on, so the loop ends.
  for (bool resolved = true; resolved;) {
    resolved = false;
    for (TeethDefinitionTooth& tooth : teeth) {
      if (tooth.m_reflection == ToothReflectionNone || tooth.m_noOutline || !tooth.m_outline.IsEmpty()) continue;
      const TeethDefinitionTooth& source = teeth[tooth.m_reflectSource];
      if (&source == &tooth || (source.m_outline.IsEmpty() && !source.m_noOutline)) continue;
      tooth.m_outline = source.m_outline;
      tooth.m_noOutline = source.m_noOutline;
      if (tooth.m_reflection & ToothReflectionLeftRight) tooth.m_outline.MirrorLeftRight();
      if (tooth.m_reflection & ToothReflectionTopBottom) tooth.m_outline.MirrorTopBottom();
      resolved = true;
    }
  }
}

}  // namespace

void TeethDefinition::Clear() {
  m_species = m_deciduous = m_version = m_real = m_flipX = m_flipY = 0;
  m_teeth.clear();
}

void TeethDefinition::EnsureToothCount(std::uint32_t count) {
  for (std::uint32_t i = GetToothCount(); i < count; ++i) {
    m_teeth.emplace_back();
    m_teeth.back().m_index = i;
  }
}

bool TeethDefinitionSet::LoadFromFile(const char* path) {
  Clear();
  CKSPDefinitionReader reader(kUnknownWordCode);
  if (!reader.Open(path)) return false;
  TeethDefinitionReader definitions(reader);
  for (int position = 0; position < kSlotCount; ++position) {
    // The position, not the species word, selects the slot: position 3 goes to slot 4.
    TeethDefinition& slot = m_definitions[kSlotOfFilePosition[position]];
    if (definitions.ReadDefinition(&slot)) continue;
    slot.Clear();
    // Positions 0 and 1 are the human definitions, whose failure ends the load; a later one just
    // leaves its slot cleared and reading goes on.
    if (position < 2) {
      reader.Close();
      return false;
    }
  }
  reader.Close();
  return true;
}

void TeethDefinitionSet::Clear() {
  for (TeethDefinition& definition : m_definitions) definition.Clear();
}

void TeethDefinitionSet::EnsureToothRecords(std::uint32_t chartType) {
  if (chartType == TeethChartHuman) {
    m_definitions[0].EnsureToothCount(32);
    m_definitions[1].EnsureToothCount(20);
  } else if (chartType >= TeethChartVeterinary && chartType <= TeethChartEquine) {
    m_definitions[chartType + 1].EnsureToothCount(32);
  }
}

TeethDefinition* TeethDefinitionSet::GetDefinition(std::uint32_t chartType, bool permanent) {
  if (chartType == TeethChartHuman) return &m_definitions[permanent ? 0 : 1];
  // permanent makes no difference here, as a veterinary type has one slot for both.
  if (chartType >= TeethChartVeterinary && chartType <= TeethChartEquine) return &m_definitions[chartType + 1];
  return nullptr;
}
