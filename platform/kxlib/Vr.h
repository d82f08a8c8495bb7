// Value representations: how each VR keeps, checks and encodes its values.
#pragma once

#include "kxlib/KxLib.h"

#include <string>
#include <string_view>

namespace Kx::Dicom {

// Two letters, the first in the low byte (as IElement::GetVR gives them).
constexpr uint16_t VrCode(char a, char b) {
  return static_cast<uint16_t>(static_cast<uint8_t>(a) | (static_cast<uint8_t>(b) << 8));
}

struct VrInfo {
  uint16_t code;
  ValueKind kind;
  uint32_t maxLength;  // per value, 0 = no limit below the 32-bit length
  bool longLength;     // 32-bit length field in explicit VR
  uint8_t unitSize;    // bytes of one binary or numeric value, 0 for text
  bool multiValued;    // values separated by a backslash
  char padding;
};

// Null for a code that is no VR.
const VrInfo* FindVr(uint16_t code);
std::string VrName(uint16_t code);

constexpr uint16_t VR_AE = VrCode('A', 'E'), VR_AS = VrCode('A', 'S'), VR_AT = VrCode('A', 'T'),
                   VR_CS = VrCode('C', 'S'), VR_DA = VrCode('D', 'A'), VR_DS = VrCode('D', 'S'),
                   VR_DT = VrCode('D', 'T'), VR_FD = VrCode('F', 'D'), VR_FL = VrCode('F', 'L'),
                   VR_IS = VrCode('I', 'S'), VR_LO = VrCode('L', 'O'), VR_LT = VrCode('L', 'T'),
                   VR_OB = VrCode('O', 'B'), VR_OD = VrCode('O', 'D'), VR_OF = VrCode('O', 'F'),
                   VR_OL = VrCode('O', 'L'), VR_OV = VrCode('O', 'V'), VR_OW = VrCode('O', 'W'),
                   VR_PN = VrCode('P', 'N'), VR_SH = VrCode('S', 'H'), VR_SL = VrCode('S', 'L'),
                   VR_SQ = VrCode('S', 'Q'), VR_SS = VrCode('S', 'S'), VR_ST = VrCode('S', 'T'),
                   VR_SV = VrCode('S', 'V'), VR_TM = VrCode('T', 'M'), VR_UC = VrCode('U', 'C'),
                   VR_UI = VrCode('U', 'I'), VR_UL = VrCode('U', 'L'), VR_UN = VrCode('U', 'N'),
                   VR_UR = VrCode('U', 'R'), VR_US = VrCode('U', 'S'), VR_UT = VrCode('U', 'T'),
                   VR_UV = VrCode('U', 'V');

// Checks one text value against its VR; on failure gives the reason.
bool CheckTextValue(uint16_t vr, std::string_view value, std::string* reason);

// Strict number parsing of DS and IS text (surrounding spaces allowed).
bool ParseDecimal(std::string_view text, double* value);
bool ParseInteger(std::string_view text, int64_t* value);
// The shortest text of at most maxLength characters that reads back as
// closely as possible; the value it stands for goes to *stored.
std::string FormatDecimal(double value, size_t maxLength, double* stored);

// Range of the integer VRs (SS, US, SL, UL, SV, UV, AT, IS).
bool IntegerFits(uint16_t vr, int64_t value);
bool UnsignedFits(uint16_t vr, uint64_t value);

}  // namespace Kx::Dicom
