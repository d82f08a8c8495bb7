// The looks of the filter dialogs' statics: a caption bar, a heading and a
// label on the dialogs' background.
#pragma once

#include <windows.h>

class CKCTRLPColorStatic;

namespace filterdialogs {

// White bold 12-point text on dark blue; a text not centred starts with a
// space.
void StyleCaptionStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre);
// Bold dark-blue text on the dialogs' background.
void StyleHeadingStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre);
// The same in normal weight.
void StyleLabelStatic(CKCTRLPColorStatic* label, BOOL centre, BOOL verticalCentre);

}  // namespace filterdialogs
