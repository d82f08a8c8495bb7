// Builds teeth- and body-chart definition texts for the reader tests.
#pragma once

#include <functional>
#include <string>

#include "common/ScratchFolder.h"

// A square outline record for tooth position i, with its label.
inline std::string SquareTooth(const std::string& label, int size = 10) {
  // Size 10 gives the four corners 0,0 then 10,0 then 10,10 then 0,10, after their count.
  std::string s = std::to_string(size);
  return label + " SPECIFIED 1 4 0 0 " + s + " 0 " + s + " " + s + " 0 " + s + "\n";
}

// Position 0 becomes "A" or "1", position 19 "T" or "20".
inline std::string ToothLabel(int position, bool letters) {
  return letters ? std::string(1, static_cast<char>('A' + position)) : std::to_string(position + 1);
}

// One definition; record(i) may replace any record's text.
inline std::string TeethDefinitionText(const std::string& species, const std::string& dentition,
                                       const std::string& flip = "NONE",
                                       const std::function<std::string(int)>& record = nullptr,
                                       const std::string& coordinates = "REAL") {
  // Human deciduous teeth alone get 20 records and letters; any other combination gets 32 numbered
  // ones.
  bool deciduousHuman = species == "HUMAN" && dentition == "DECIDUOUS";
  int count = deciduousHuman ? 20 : 32;
  std::string text = species + " " + dentition + " VERSION 2.0 " + coordinates + " " + flip + "\n";
  for (int i = 0; i < count; ++i) {
    std::string r = record ? record(i) : std::string();
    // An empty result from record means the default, so it can't be used to leave a record out.
    // The default's size grows with the position, 13 for position 3, which makes mixed-up outlines
    // visible.
    text += r.empty() ? SquareTooth(ToothLabel(i, deciduousHuman), 10 + i) : r;
  }
  return text;
}

// Each definition ends with a line feed, so they can simply be joined: 180 records in six
// definitions.
inline std::string AllTeethDefinitions() {
  return TeethDefinitionText("HUMAN", "ADULT") + TeethDefinitionText("HUMAN", "DECIDUOUS") +
         TeethDefinitionText("VETGENERAL", "ADULT") + TeethDefinitionText("CANINE", "ADULT") +
         TeethDefinitionText("FELINE", "ADULT") + TeethDefinitionText("EQUINE", "ADULT");
}

inline void WriteText(const std::string& path, const std::string& text) {
  ScratchFolder::Write(path, std::vector<unsigned char>(text.begin(), text.end()));
}
