// What the simulated scanner does, set by tests and the demo: a text of
// "key=value" entries separated by line feeds or ';' ("\;" and "\n" stand
// for themselves inside a value). Unknown keys are ignored.
//
//   plate=ms       plate inserted this long after the open (-1: never)
//   next=ms        the next plate inserted this long after each ended transfer (-1: never)
//   disconnect=ms  hardware disconnected this long after the open (-1: never)
//   reconnect=ms   hardware connected again this long after the open (-1: never)
//   scan=ms        from activation to the image-done event
//   width, height  size of the image written
//   bits=8|12      8-bit BMP or raw 12-bit samples
//   pixelh, pixelv pixel sizes reported
//   format=n       the image format word reported instead of the real one
//   reportwidth, reportheight   texts reported instead of the real size
//   info=text      the whole image information text instead
//   filebytes=n    the image file cut to n bytes
//   bmp=corrupt    a BMP whose header promises more pixels than follow
//   result=n       the value of the image-done event (1: image ready)
//   fail.<method>=n  the method answers n; methods: configure, setimagefile,
//                  setopenmode, close, setup, advancedsetup, activate
//   version=n      the version word; description=text
//   seed=n         the noise of the phantom
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace dsd {

struct SimulatorScript {
  int plateDelayMs = 300;
  int nextPlateDelayMs = -1;
  // plates=N: the operator has N plates, so none is put in after the Nth
  // transfer; -1 for no end.
  int plateCount = -1;
  int disconnectDelayMs = -1;
  int reconnectDelayMs = -1;
  int scanDelayMs = 50;
  int width = 480;
  int height = 640;
  int bits = 12;
  std::string pixelH = "0.039";
  std::string pixelV = "0.039";
  bool hasFormatWord = false;
  uint32_t formatWord = 0;
  std::string reportWidth;   // empty: the real width
  std::string reportHeight;  // empty: the real height
  bool hasInfo = false;
  std::string info;
  int64_t fileBytes = -1;  // -1: the whole file
  bool corruptBmp = false;
  int32_t scanResult = 1;
  std::map<std::string, int32_t> failures;  // method -> code
  uint32_t version = 0x02050103;
  std::string description = "Sevrin simulated phosphor-plate scanner";
  uint32_t seed = 12345;

  // The code a method answers: its scripted failure, else success (1).
  int32_t CodeFor(const std::string& method) const;
};

// Parses a script; what is not given keeps its default.
SimulatorScript ParseSimulatorScript(const std::string& text);

}  // namespace dsd
