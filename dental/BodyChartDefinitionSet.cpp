/*
 * Parses a body-chart file into the slots of the set, in file order and through one shared reader.
 * Each definition is a fixed run of header words followed by body parts up to an end word, and its
 * outlines are normalized together once the last part is in. Reading stops at the first failure,
 * so the last-error text describes that one. The outlines belong to their definition through
 * unique pointers, which is why copying a definition clones them.
 */
#include "dental/BodyChartDefinitionSet.h"

#include <cstring>

#include "support/InitOrder.h"
#include "dental/KSPDefinitionReader.h"
#include "support/Translator.h"

BodyChartDefinitionSet TheBodyChartDefinitionSet SEVRIN_INIT_ORDER(kInitOrderBodyChartDefinition);

namespace {

// This file reports every word error, unknown words included, with code 16.
constexpr unsigned kUnknownWordCode = kDefinitionWordErrorCode;

// The position in this table plus one is the body part code, so inserting or reordering names
// changes the codes that follow.
const char* const kBodyPartNames[] = {
    "SKULL",  "HAND",     "JAW",     "HEAD",   "CSPINE",   "TSPINE", "LSPINE", "SSPINE", "COCCYX",
    "CHEST",  "CLAVICLE", "BREAST",  "ABDOMEN", "PELVIS",  "HIP",    "SHOULDER", "ELBOW", "KNEE",
    "ANKLE",  "FOOT",     "EXTREMITY", "HEART", "NECK",    "LEG",    "ARM",
};

bool ReadSpecies(CKSPDefinitionReader& reader, std::uint32_t* species) {
  CString word;
  if (!reader.ReadRequiredWord(&word, kDefinitionHeaderWordLength, "Missing species specification")) return false;
  // Five characters are compared, so VETGENERAL is already recognized by VETGE, and a longer word
  // that begins with HUMAN passes too.
  if (CKSPDefinitionReader::StartsWithKeyword(word, "HUMAN", 5)) {
    *species = 0;
  } else if (CKSPDefinitionReader::StartsWithKeyword(word, "VETGENERAL", 5)) {
    *species = 1;
  } else {
    SetLastErrorText(kUnknownWordCode, "Unrecognized species specified (%s)", word.GetString());
    return false;
  }
  return true;
}

// False at an error; *ended at "ENDDEFINITION".
bool ReadBodyPart(CKSPDefinitionReader& reader, BodyChartDefinition* definition, bool* ended) {
  CString name;
  if (!reader.ReadRequiredWord(&name, kDefinitionRecordWordLength, "Missing BodyChart label")) return false;
  name.MakeUpper();
  // The end word stands where the next label would, so it must be tested before the name is looked
  // up as a body part.
  if (name == CString("ENDDEFINITION")) {
    *ended = true;
    return true;
  }
  auto part = std::make_unique<CKSPBodyPartGlyph>();
  part->m_code = GetBodyPartCode(name);
  if (part->m_code == 0) {
    SetLastErrorText(kUnknownWordCode, "Unknown body part encountered '%s'", name.GetString());
    return false;
  }

  CString side;
  if (!reader.ReadRequiredWord(&side, kDefinitionRecordWordLength, "Missing left,right,NA definition")) return false;
  side.MakeUpper();
  // Any word other than LEFT and RIGHT means no side, not just NA.
  part->m_side = side == CString("LEFT") ? BodyPartSideLeft : side == CString("RIGHT") ? BodyPartSideRight : BodyPartSideNone;

  std::uint32_t objects = 0;
  if (!reader.ReadCount(&objects, "Unable to read number of BodyChart objects")) return false;
  // ReadObjects accepts a count of zero and leaves the outline empty, so it is refused here.
  if (objects == 0) {
    SetLastErrorText(kDefinitionWordErrorCode, "A NULL definition was specified for one of the body parts");
    return false;
  }
  if (!reader.ReadObjects(&part->m_outline, objects, definition->m_real != 0)) return false;
  // The part joins the definition only after its whole outline has been read; on the earlier
  // returns the unique pointer frees it.
  definition->m_bodyParts.push_back(std::move(part));
  return true;
}

// All parts as one outline: centred, scaled to span -1 to 1 and flipped
// together, so that they keep their places relative to each other.
void NormalizeChart(BodyChartDefinition* definition) {
  auto& parts = definition->m_bodyParts;
  auto bounds = [&parts]() {
    CKSPRealRect all;
    bool first = true;
    for (const auto& part : parts)
      for (int i = 0; i < part->m_outline.GetEntryCount(); ++i) {
        CKSPRealRect r = part->m_outline.GetEntry(i)->GetBounds();
        // The first bounds replace the default rectangle, which would otherwise take part in the
        // union.
        if (first)
          all = r;
        else
          all.SetUnion(all, r);
        first = false;
      }
    return all;
  };
  // The second pass measures again and removes what offset the first one left.
  for (int pass = 0; pass < 2; ++pass) {
    CKSPRealPoint centre = bounds().Center();
    for (auto& part : parts) part->m_outline.Offset(-centre.x, -centre.y);
  }
  // Taken after centring, and one factor serves all parts, so their relative sizes stay.
  double scale = NormalizingScale(bounds());
  for (auto& part : parts) {
    part->m_outline.Scale(scale);
    if (definition->m_flipX) part->m_outline.MirrorLeftRight();
    if (definition->m_flipY) part->m_outline.MirrorTopBottom();
  }
}

bool ReadDefinition(CKSPDefinitionReader& reader, BodyChartDefinition* definition) {
  definition->Clear();
  // The order of these calls is the order of the words in the file.
  if (!ReadSpecies(reader, &definition->m_species) || !reader.ReadVersion(&definition->m_version) ||
      !reader.ReadCoordinateType(&definition->m_real) || !reader.ReadFlip(&definition->m_flipX, &definition->m_flipY))
    return false;
  for (bool ended = false; !ended;)
    if (!ReadBodyPart(reader, definition, &ended)) return false;
  // Reached with no parts when the end word directly follows the header; refusing it here also
  // keeps NormalizeChart from measuring nothing.
  if (definition->m_bodyParts.empty()) {
    SetLastErrorText(kDefinitionWordErrorCode, "The body chart definition holds no body parts");
    return false;
  }
  NormalizeChart(definition);
  return true;
}

}  // namespace

std::uint32_t GetBodyPartCode(const char* name) {
  if (!name) return 0;
  for (std::uint32_t i = 0; i < std::size(kBodyPartNames); ++i)
    if (_stricmp(name, kBodyPartNames[i]) == 0) return i + 1;
  return 0;
}

BodyChartDefinition& BodyChartDefinition::operator=(const BodyChartDefinition& other) {
  // Without this test the clear below would destroy the parts about to be copied.
  if (this == &other) return *this;
  m_species = other.m_species;
  m_version = other.m_version;
  m_real = other.m_real;
  m_flipX = other.m_flipX;
  m_flipY = other.m_flipY;
  m_bodyParts.clear();
  for (const auto& part : other.m_bodyParts) m_bodyParts.push_back(std::make_unique<CKSPBodyPartGlyph>(*part));
  return *this;
}

void BodyChartDefinition::Clear() {
  m_species = m_version = m_real = m_flipX = m_flipY = 0;
  m_bodyParts.clear();
}

bool BodyChartDefinitionSet::LoadFromFile(const char* path) {
  Clear();
  CKSPDefinitionReader reader(kUnknownWordCode);
  if (!reader.Open(path)) return false;
  for (BodyChartDefinition& definition : m_definitions)
    if (!ReadDefinition(reader, &definition)) {
      // Drops the half-read definition; a slot filled before it keeps its content.
      definition.Clear();
      reader.Close();
      return false;
    }
  reader.Close();
  return true;
}

void BodyChartDefinitionSet::Clear() {
  for (BodyChartDefinition& definition : m_definitions) definition.Clear();
}
