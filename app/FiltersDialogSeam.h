// How the preferences open the filters dialog: modal, without a parent, and
// answering IDOK when the user accepted it (the dialog saves the settings
// and the filter list itself). By default it is the filter chain's own
// dialog; a test may install another runner.
#pragma once

#include <windows.h>

using FiltersDialogRunner = INT_PTR (*)();

// Null brings back the filter chain's dialog.
void SetFiltersDialogRunner(FiltersDialogRunner runner);
INT_PTR RunFiltersDialog();
