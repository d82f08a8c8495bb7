// How the preferences open the filters dialog: modal, without a parent, and
// answering IDOK when the user accepted it (the dialog saves the settings
// and the filter list itself). A test, or the filter chain's own dialog,
// installs the runner.
#pragma once

#include <windows.h>

using FiltersDialogRunner = INT_PTR (*)();

// Null brings back the default, which says that the dialog is not there.
void SetFiltersDialogRunner(FiltersDialogRunner runner);
INT_PTR RunFiltersDialog();
