// The shots a "Prompt user for shots to be taken" entry stands for, asked
// of the user when the progression starts.
#pragma once

#include <windows.h>

class CKSPToothProgression;

// Runs the multi-shot definition dialog (no parent) on shots, which holds
// the shots to start from; on IDOK it holds the shots the user defined, on
// IDCANCEL it is unchanged.
INT_PTR RunMultiShotDefinitionDialog(CKSPToothProgression* shots);
