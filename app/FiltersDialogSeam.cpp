#include "app/FiltersDialogSeam.h"

#include "support/MessageBoxes.h"
#include "support/Translator.h"

namespace {

INT_PTR ReportNoFiltersDialog() {
  MessageBoxWarning(Translate("Modify Post Capture Filters"), "%s",
                    Translate("The filters dialog is not available yet.").GetString());
  return IDCANCEL;
}

FiltersDialogRunner installedRunner = nullptr;

}  // namespace

void SetFiltersDialogRunner(FiltersDialogRunner runner) { installedRunner = runner; }

INT_PTR RunFiltersDialog() { return installedRunner ? installedRunner() : ReportNoFiltersDialog(); }
