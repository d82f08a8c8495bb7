/*
 * Classifies progression entries by capture type and words them for display in a full and a brief
 * form. Both forms empty the output first, so a null entry gives an empty text, while a capture
 * type they do not know gives "<Unknown>". A new capture type needs a case in both switches, and
 * in IsContinuousEntry if it captures continuously.
 */
#include "dental/KSPToothProgressionEntry.h"

#include "support/Translator.h"

bool IsContinuousEntry(const _KSPToothProgressionEntry* entry) {
  // A null entry counts as not continuous.
  if (!entry) return false;
  return entry->captureType == CaptureContinuous || entry->captureType == CaptureContinuousPromptBefore ||
         entry->captureType == CaptureContinuousPromptAfter;
}

void DescribeProgressionEntry(CString* out, const _KSPToothProgressionEntry* entry) {
  if (!out) return;
  out->Empty();
  if (!entry) return;
  switch (entry->captureType) {
    // The only type whose text lists the teeth stored in the entry.
    case CaptureForGivenTeeth: {
      CString teeth;
      DescribeTeethSet(&teeth, &entry->teeth, nullptr, nullptr);
      *out = FormatTranslated("Capture for teeth: %s", teeth.GetString());
      break;
    }
    case CapturePromptForTeeth: *out = Translate("Prompt user for teeth"); break;
    case CaptureContinuous: *out = Translate("Continuous capture with no prompts"); break;
    case CaptureContinuousPromptBefore: *out = Translate("Continuous capture prompting before image acqusition"); break;
    case CapturePromptForShots: *out = Translate("Prompt user for shots to be taken"); break;
    case CaptureContinuousPromptAfter: *out = Translate("Continuous capture prompting after image acqusition"); break;
    default: *out = Translate("<Unknown>"); break;
  }
  // Appended after the switch, so it can follow the text of any type, as in "Prompt user for
  // teeth; Always Prompt" before translation.
  if (entry->flags & EntryFlagAlwaysPrompt) *out += Translate("; Always Prompt");
}

// Differs from the full form in its shorter wording and in leaving out the always-prompt flag, so
// two entries that differ only in that flag read the same here.
void DescribeProgressionEntryBrief(CString* out, const _KSPToothProgressionEntry* entry) {
  if (!out) return;
  out->Empty();
  if (!entry) return;
  switch (entry->captureType) {
    case CaptureForGivenTeeth: {
      CString teeth;
      DescribeTeethSet(&teeth, &entry->teeth, nullptr, nullptr);
      *out = FormatTranslated("Teeth: %s", teeth.GetString());
      break;
    }
    case CapturePromptForTeeth: *out = Translate("Prompt user for teeth"); break;
    case CaptureContinuous: *out = Translate("Continuous capture"); break;
    case CaptureContinuousPromptBefore: *out = Translate("Continuous preprompt capture"); break;
    case CapturePromptForShots: *out = Translate("Multiple shot prompt"); break;
    case CaptureContinuousPromptAfter: *out = Translate("Continuous postprompt capture"); break;
    default: *out = Translate("<Unknown>"); break;
  }
}
