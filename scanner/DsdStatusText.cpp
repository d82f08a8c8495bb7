/*
 * Turns the scanner control's numbers into translated text. Return codes and hardware-status
 * events are separate sets: 7 is a failed initialization as a return code but "Hardware
 * initialized" as an event, so a number must go to the right function.
 */
#include "scanner/DsdStatusText.h"

#include <iterator>

#include "support/Translator.h"

CString DsdStatusText(long code) {
  static const char* const texts[] = {
      "The operation was successful.",
      "An invalid parameter was specified for the scanner.",
      "There were not enough system resources available or the hardware is not available.",
      "There is already another instance of the Dorarer driver running.",
      "An invalid target directory was specified for saving images.",
      "The scanner could not be opened.",
      "The hardware could not be initialized or there is already another instance of the Dorarer driver running.",
      "The scanner is not connected to the network.",
      "The scanner is connected.",
      "The scanner setup display is active.  Please close the interface and then retry the operation.",
      "Scanning an image.",
      "An unscanned plate has been placed in the scanner.",
      "The scanner is in an error state.",
      "The operation has been cancelled.",
      "The requested operation is not supported.",
      "An I/O driver error occurred.",
      "Error 17 reported.  No further information reported.",
      "An image is pending transfer.",
      "A scanned plate is ready to be removed from the scanner.",
  };
  // Codes count from 1, so 6 gives texts[5], "The scanner could not be opened." The table's order
  // is therefore fixed. The size is cast to signed for the comparison; 0, negative codes and 20 or
  // above get the unknown text.
  if (code >= 1 && code <= static_cast<long>(std::size(texts))) return Translate(texts[code - 1]);
  return FormatTranslated("Unknown error (%ld).", code);
}

CString DsdHardwareStatusText(long status) {
  switch (status) {
    case 7: return Translate("Hardware initialized");
    case 8: return Translate("Hardware disconnected!");
    case 9: return Translate("Hardware connected");
    case 12: return Translate("Plate inserted");
    default: return Translate("Unknown status reported by hardware");
  }
}
