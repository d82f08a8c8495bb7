// The code tables behind the coded entries of a dataset: teeth, species and
// breeds, the teeth that an anatomic region modifier names, and the tooth
// chart that suits a species. Pure data and lookups; the dataset side is in
// CodedEntries.h. Every comparison of codes and meanings ignores case.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct TeethSet;

struct CodeRow {
  const char* code;
  const char* meaning;
};

struct ToothCodeRow {
  bool permanent;  // which mask of a TeethSet the bit belongs to
  std::uint32_t bit;
  const char* code;
  const char* meaning;
};

// 32 permanent rows, then 20 deciduous rows; the meanings keep their
// historical spelling ("centeral", no "incisor" for the lower laterals).
std::span<const ToothCodeRow> ToothCodeTable();
std::span<const CodeRow> SpeciesTable();
std::span<const CodeRow> BreedTable();

inline constexpr const char kSpeciesScheme[] = "SRT";  // species and breeds, private rows too
inline constexpr const char kAnatomyScheme[] = "SNM3";

// Exact matches; null when the table has no such row (a null or empty text too).
const CodeRow* LookupSpeciesByCode(const char* code);
const CodeRow* LookupBreedByCode(const char* code);
// Equal meaning first, then the first meaning that contains the text.
const CodeRow* LookupSpeciesByMeaning(const char* text);
// The first row whose code, or failing that whose meaning, matches; null for none.
const ToothCodeRow* LookupToothCode(const char* code, const char* meaning);

// The rows of the selected teeth, in table order: permanent bits 0-31, then
// deciduous bits 0-19 (deciduous positions beyond 19 have no code). Empty
// for a null set.
std::vector<const ToothCodeRow*> SelectedToothCodes(const TeethSet* set);

// Permanent-mask bits that a modifier names within a region, for the image's
// laterality ("L", "R" or "B"); 0 when they name no teeth.
std::uint32_t RegionModifierToPermanentTeeth(const char* modifier, const char* region,
                                             const char* laterality);

// Chart types of TeethSet; anything unknown is the human chart.
std::uint32_t SpeciesCodeToTeethSpecies(const char* code);
bool IsFelineSpeciesCode(const char* code);
bool IsEquineSpeciesCode(const char* code);
bool IsOvineSpeciesCode(const char* code);
bool IsPorcineSpeciesCode(const char* code);
bool IsCaprineSpeciesCode(const char* code);
bool IsCanineSpeciesCode(const char* code);
bool IsBovineSpeciesCode(const char* code);
