/*
 * Holds the constant code tables for teeth and species and answers lookups in them. Code lookups
 * share FindByCode, which returns a pointer to the table's own row. Region modifiers are resolved
 * in two steps: the region code selects the jaws, then the modifier's row supplies bit masks for
 * those jaws, filtered by laterality where the row is sided. The masks use the same bit positions
 * as the permanent tooth rows, so the tables have to be changed together. Nothing here is modified
 * at run time.
 */
#include "dicom/CodedEntryTables.h"

#include <cstring>
#include <iterator>

#include "dental/TeethSet.h"
#include "support/StringUtilities.h"

namespace {

// Permanent bits follow the Universal numbering less one: tooth 1 is bit 0, tooth 32 is bit 31.
// Deciduous bits 0 to 19 stand for teeth A to T. The deciduous codes do not rise with the bit (bit
// 0 is T-54650, bit 4 is T-54610), so a code has to be looked up and cannot be computed.
// LookupToothCode also matches on the meanings, so a changed spelling would stop items that carry
// only the old text from being recognised.
constexpr ToothCodeRow kToothRows[] = {
    {true, 0, "T-54210", "Maxillary right third molar tooth"},
    {true, 1, "T-54220", "Maxillary right second molar tooth"},
    {true, 2, "T-54230", "Maxillary right first molar tooth"},
    {true, 3, "T-54240", "Maxillary right second premolar tooth"},
    {true, 4, "T-54250", "Maxillary right first premolar tooth"},
    {true, 5, "T-54260", "Maxillary right canine tooth"},
    {true, 6, "T-54270", "Maxillary right lateral incisor tooth"},
    {true, 7, "T-54280", "Maxillary right central incisor tooth"},
    {true, 8, "T-54290", "Maxillary left central incisor tooth"},
    {true, 9, "T-54300", "Maxillary left lateral incisor tooth"},
    {true, 10, "T-54310", "Maxillary left canine tooth"},
    {true, 11, "T-54320", "Maxillary left first premolar tooth"},
    {true, 12, "T-54330", "Maxillary left second premolar tooth"},
    {true, 13, "T-54340", "Maxillary left first molar tooth"},
    {true, 14, "T-54350", "Maxillary left second molar tooth"},
    {true, 15, "T-54360", "Maxillary left third molar tooth"},
    {true, 16, "T-54370", "Mandibular left third molar tooth"},
    {true, 17, "T-54380", "Mandibular left second molar tooth"},
    {true, 18, "T-54390", "Mandibular left first molar tooth"},
    {true, 19, "T-54400", "Mandibular left second premolar tooth"},
    {true, 20, "T-54410", "Mandibular left first premolar tooth"},
    {true, 21, "T-54420", "Mandibular left canine tooth"},
    {true, 22, "T-54430", "Mandibular left lateral tooth"},
    {true, 23, "T-54440", "Mandibular left centeral incisor tooth"},
    {true, 24, "T-54450", "Mandibular right centeral incisor tooth"},
    {true, 25, "T-54460", "Mandibular right lateral tooth"},
    {true, 26, "T-54470", "Mandibular right canine tooth"},
    {true, 27, "T-54480", "Mandibular right first premolar tooth"},
    {true, 28, "T-54490", "Mandibular right second premolar tooth"},
    {true, 29, "T-54500", "Mandibular right first molar tooth"},
    {true, 30, "T-54510", "Mandibular right second molar tooth"},
    {true, 31, "T-54520", "Mandibular right third molar tooth"},
    {false, 0, "T-54650", "Deciduous maxillary right second molar tooth"},
    {false, 1, "T-54640", "Deciduous maxillary right first molar tooth"},
    {false, 2, "T-54630", "Deciduous maxillary right canine tooth"},
    {false, 3, "T-54620", "Deciduous maxillary right lateral incisor tooth"},
    {false, 4, "T-54610", "Deciduous maxillary right central incisor tooth"},
    {false, 5, "T-54660", "Deciduous maxillary left central incisor tooth"},
    {false, 6, "T-54670", "Deciduous maxillary left lateral incisor tooth"},
    {false, 7, "T-54680", "Deciduous maxillary left canine tooth"},
    {false, 8, "T-54690", "Deciduous maxillary left first molar tooth"},
    {false, 9, "T-54700", "Deciduous maxillary left second molar tooth"},
    {false, 10, "T-54800", "Deciduous Mandibular left second molar tooth"},
    {false, 11, "T-54790", "Deciduous Mandibular left first molar tooth"},
    {false, 12, "T-54780", "Deciduous Mandibular left canine tooth"},
    {false, 13, "T-54770", "Deciduous Mandibular left lateral incisor tooth"},
    {false, 14, "T-54760", "Deciduous Mandibular left central incisor tooth"},
    {false, 15, "T-54710", "Deciduous Mandibular right central incisor tooth"},
    {false, 16, "T-54720", "Deciduous Mandibular right lateral incisor tooth"},
    {false, 17, "T-54730", "Deciduous Mandibular right canine tooth"},
    {false, 18, "T-54740", "Deciduous Mandibular right first molar tooth"},
    {false, 19, "T-54750", "Deciduous Mandibular right second molar tooth"},
};
// 32 permanent and 20 deciduous rows. This catches a lost or extra row, but not a wrong bit or a
// changed order.
static_assert(std::size(kToothRows) == 52);

// Named because both the species table and the Is...SpeciesCode tests use them; a code changed in
// one place only would break the choice of chart. The human code needs no name, since the human
// chart is the default.
constexpr const char kBovine[] = "L-80100";
constexpr const char kCanine[] = "L-80700";
constexpr const char kCaprine[] = "L-80200";
constexpr const char kEquine[] = "L-80400";
constexpr const char kFeline[] = "L-80A00";
constexpr const char kOvine[] = "L-80300";
constexpr const char kPorcine[] = "L-80500";

// The order counts for LookupSpeciesByMeaning, whose partial match returns the first row that
// fits.
constexpr CodeRow kSpeciesRows[] = {
    {kBovine, "Bovine species"}, {kCanine, "Canine species"}, {kCaprine, "Caprine species"},
    {kEquine, "Equine species"}, {kFeline, "Feline species"}, {"L-85B00", "Homo sapiens"},
    {kOvine, "Ovine species"},   {kPorcine, "Porcine species"},
};

// n has to stay within 0 to 31; a larger shift of a 32-bit value is undefined.
constexpr std::uint32_t Bit(std::uint32_t n) { return 1u << n; }
// Mask of the bits first to last, both included. Bits(2, 4) joins ~0 << 2 with ~0 >> 59, which is
// 0x1F, and gives 0x1C. Needs first <= last <= 31, as the cast drops higher bits.
constexpr std::uint32_t Bits(std::uint32_t first, std::uint32_t last) {
  return static_cast<std::uint32_t>((~0ull << first) & (~0ull >> (63 - last)));
}

// Teeth of a modifier on each side of each jaw, as the patient's sides.
struct SidedModifier {
  const char* code;
  // Masks in the permanent bit positions of kToothRows; SidedTeeth joins those that the jaws and
  // the laterality select.
  std::uint32_t maxillaLeft, maxillaRight, mandibleLeft, mandibleRight;
};
// The first eight rows name one tooth per mask and move away from the midline: the upper bits run
// from 7 down to 0 and from 8 up to 15, the lower ones from 24 up to 31 and from 23 down to 16.
// The last two rows name ranges: G-A103 spans first premolar to third molar, G-A106 first premolar
// to first molar.
constexpr SidedModifier kSidedModifiers[] = {
    {"T-51005", Bit(7), Bit(8), Bit(24), Bit(23)},
    {"T-51006", Bit(6), Bit(9), Bit(25), Bit(22)},
    {"T-51007", Bit(5), Bit(10), Bit(26), Bit(21)},
    {"T-51008", Bit(4), Bit(11), Bit(27), Bit(20)},
    {"T-51009", Bit(3), Bit(12), Bit(28), Bit(19)},
    {"T-5100A", Bit(2), Bit(13), Bit(29), Bit(18)},
    {"T-5100B", Bit(1), Bit(14), Bit(30), Bit(17)},
    {"T-5100C", Bit(0), Bit(15), Bit(31), Bit(16)},
    {"G-A103", Bits(0, 4), Bits(11, 15), Bits(27, 31), Bits(16, 20)},
    {"G-A106", Bits(2, 4), Bits(11, 13), Bits(27, 29), Bits(18, 20)},
};

// Modifiers that name the same teeth whatever the laterality.
struct PlainModifier {
  const char* code;
  std::uint32_t maxilla, mandible;
};
// None of these codes occurs in kSidedModifiers, so the order in which the two tables are searched
// does not affect the result. T-5100D, for example, covers canine to canine: bits 5 to 10 above
// and 21 to 26 below.
constexpr PlainModifier kPlainModifiers[] = {
    {"T-5100D", Bits(5, 10), Bits(21, 26)},
    {"G-A100", Bits(8, 15), Bits(16, 23)},
    {"G-A101", Bits(0, 7), Bits(24, 31)},
    {"G-A110", Bit(7) | Bit(8), Bit(23) | Bit(24)},
    {"G-A114", Bits(3, 5) | Bits(10, 12), Bits(19, 21) | Bits(26, 28)},
    {"G-A108", Bits(11, 13), Bits(18, 20)},
};

// Null equals nothing, not even another null, and does not reach _stricmp, which does not accept
// it. Two empty texts do compare equal.
bool SameText(const char* a, const char* b) { return a && b && _stricmp(a, b) == 0; }

template <class Row>
const Row* FindByCode(std::span<const Row> rows, const char* code) {
  if (!code || !*code) return nullptr;
  // The row must be bound by reference: the address is returned, and that of a copy would dangle.
  for (const Row& row : rows)
    if (SameText(row.code, code)) return &row;
  return nullptr;
}

// Both flags false means that the region names no jaw known here.
struct Jaws {
  bool maxilla = false, mandible = false;
};

// T-11170 selects the maxilla, T-11180 the mandible, and the three codes in the loop both. A null,
// empty or unknown region selects neither, and the modifier then yields no teeth.
Jaws JawsOfRegion(const char* region) {
  if (SameText(region, "T-11170")) return {true, false};
  if (SameText(region, "T-11180")) return {false, true};
  for (const char* both : {"T-D1213", "T-11100", "T-54000"})
    if (SameText(region, both)) return {true, true};
  return {};
}

// "B" turns on both sides; a laterality other than L, R or B turns on none and gives 0. T-51007
// with the maxilla and "B" gives bits 5 and 10, that is 0x420.
std::uint32_t SidedTeeth(const SidedModifier& m, Jaws jaws, const char* laterality) {
  const bool left = SameText(laterality, "L") || SameText(laterality, "B");
  const bool right = SameText(laterality, "R") || SameText(laterality, "B");
  std::uint32_t teeth = 0;
  if (jaws.maxilla) teeth |= (left ? m.maxillaLeft : 0) | (right ? m.maxillaRight : 0);
  if (jaws.mandible) teeth |= (left ? m.mandibleLeft : 0) | (right ? m.mandibleRight : 0);
  return teeth;
}

}  // namespace

// The spans view static arrays, so the rows and pointers to them stay valid for the whole run and
// callers have nothing to free.
std::span<const ToothCodeRow> ToothCodeTable() { return kToothRows; }
std::span<const CodeRow> SpeciesTable() { return kSpeciesRows; }

const CodeRow* LookupSpeciesByCode(const char* code) { return FindByCode(SpeciesTable(), code); }
const CodeRow* LookupBreedByCode(const char* code) { return FindByCode(BreedTable(), code); }

const CodeRow* LookupSpeciesByMeaning(const char* text) {
  // An empty text is contained in every meaning, yet names no species.
  if (!text || !*text) return nullptr;
  // Equal meanings need a pass of their own: "Ovine species" is contained in "Bovine species",
  // which comes earlier in the table and would win a partial match.
  for (const CodeRow& row : SpeciesTable())
    if (SameText(row.meaning, text)) return &row;
  // The text may be a part of the meaning, not the other way round: "canine" finds "Canine
  // species", but a longer text such as "Canine species, adult" finds nothing.
  for (const CodeRow& row : SpeciesTable())
    if (FindSubstringNoCase(row.meaning, text)) return &row;
  return nullptr;
}

// The code decides when it is known, even if the meaning names another tooth. The meaning is used
// for a missing or unknown code and has to match in full, unlike the species lookup.
const ToothCodeRow* LookupToothCode(const char* code, const char* meaning) {
  if (const ToothCodeRow* row = FindByCode(ToothCodeTable(), code)) return row;
  if (!meaning || !*meaning) return nullptr;
  for (const ToothCodeRow& row : ToothCodeTable())
    if (SameText(row.meaning, meaning)) return &row;
  return nullptr;
}

// Walks the table rather than the mask, so the items that SetToothCodeItems writes have a fixed
// order, whatever the order of selection. Reading such items back with ReadToothCodeItem gives the
// same bits.
std::vector<const ToothCodeRow*> SelectedToothCodes(const TeethSet* set) {
  std::vector<const ToothCodeRow*> rows;
  if (!set) return rows;
  for (const ToothCodeRow& row : ToothCodeTable())
    if (IsToothSelected(set, row.permanent, row.bit)) rows.push_back(&row);
  return rows;
}

// Example: G-A110 within T-11180 takes only the mandible mask, bits 23 and 24, which is
// 0x01800000. The laterality plays no part there, since the row is a plain one.
std::uint32_t RegionModifierToPermanentTeeth(const char* modifier, const char* region,
                                             const char* laterality) {
  const Jaws jaws = JawsOfRegion(region);
  if (!jaws.maxilla && !jaws.mandible) return 0;
  // A match here is final: a sided modifier without a usable laterality returns 0 and does not go
  // on to the plain table.
  for (const SidedModifier& m : kSidedModifiers)
    if (SameText(m.code, modifier)) return SidedTeeth(m, jaws, laterality);
  for (const PlainModifier& m : kPlainModifiers)
    if (SameText(m.code, modifier)) return (jaws.maxilla ? m.maxilla : 0) | (jaws.mandible ? m.mandible : 0);
  return 0;
}

bool IsFelineSpeciesCode(const char* code) { return SameText(code, kFeline); }
bool IsEquineSpeciesCode(const char* code) { return SameText(code, kEquine); }
bool IsOvineSpeciesCode(const char* code) { return SameText(code, kOvine); }
bool IsPorcineSpeciesCode(const char* code) { return SameText(code, kPorcine); }
bool IsCaprineSpeciesCode(const char* code) { return SameText(code, kCaprine); }
bool IsCanineSpeciesCode(const char* code) { return SameText(code, kCanine); }
bool IsBovineSpeciesCode(const char* code) { return SameText(code, kBovine); }

// Sheep, pigs, goats and cattle share the veterinary chart, while cats, horses and dogs have their
// own. Null, empty and unknown codes reach the last line, as does the code of Homo sapiens, so
// callers get a usable chart without checking first.
std::uint32_t SpeciesCodeToTeethSpecies(const char* code) {
  if (IsFelineSpeciesCode(code)) return TeethChartFeline;
  if (IsEquineSpeciesCode(code)) return TeethChartEquine;
  if (IsOvineSpeciesCode(code) || IsPorcineSpeciesCode(code) || IsCaprineSpeciesCode(code))
    return TeethChartVeterinary;
  if (IsCanineSpeciesCode(code)) return TeethChartCanine;
  if (IsBovineSpeciesCode(code)) return TeethChartVeterinary;
  return TeethChartHuman;
}
