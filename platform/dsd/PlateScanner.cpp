/*
 * Answers the control's calls as the script directs and keeps the scanner's state between them.
 * Configure and SetImageFile must have succeeded before SetOpenMode will open, and Activate needs
 * an open, connected scanner with no scan running. Hardware events are not returned by these
 * calls: Schedule queues them with a due time, and Tick later hands them out and applies their
 * effect to the state. When a successful scan falls due, Tick also writes the picture, which comes
 * from RenderPhantom and is packed by MakeBmp or MakeRaw. Where a method has a scripted code, it
 * is checked before any state changes, so a scripted failure leaves just a log entry.
 */
#include "dsd/PlateScanner.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "dsd/Phantom.h"

namespace dsd {

namespace {

std::string Call(const char* name, const std::string& arguments) { return std::string(name) + "(" + arguments + ")"; }

bool FolderExists(const std::string& folder) {
  DWORD attributes = GetFileAttributesA(folder.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing folder would
  // pass as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Low byte first, whatever the host's byte order: 0x0FFF is written as FF 0F.
void PutU16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

// An 8-bit grey BMP, bottom row first.
std::string MakeBmp(const std::vector<uint16_t>& picture, int width, int height, bool corrupt) {
  // BMP rows are padded to a multiple of four bytes: a width of 480 stays 480, 481 becomes 484.
  const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  const uint32_t pixelBytes = stride * height;
  // File header, info header and 256 palette entries of four bytes: the pixels start at byte 1078.
  const uint32_t offset = 14 + 40 + 256 * 4;
  std::string out;
  out += "BM";
  // The size of the bytes built here, also for a damaged file; only the row count and the image
  // size further down are doubled.
  PutU32(out, offset + pixelBytes);
  PutU32(out, 0);
  PutU32(out, offset);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(width));
  // A damaged file: the header promises twice the rows that follow.
  PutU32(out, static_cast<uint32_t>(corrupt ? height * 2 : height));
  PutU16(out, 1);
  PutU16(out, 8);
  PutU32(out, 0);
  PutU32(out, corrupt ? pixelBytes * 2 : pixelBytes);
  PutU32(out, 20200);  // about 513 dpi
  PutU32(out, 20200);
  PutU32(out, 256);
  PutU32(out, 0);
  // Palette entry i is the grey (i, i, i), so a pixel byte is itself the grey level.
  for (int i = 0; i < 256; ++i) {
    out += static_cast<char>(i);
    out += static_cast<char>(i);
    out += static_cast<char>(i);
    out += '\0';
  }
  for (int row = height - 1; row >= 0; --row) {
    const uint16_t* line = picture.data() + static_cast<size_t>(row) * width;
    // Keeps the low byte only, so samples must not exceed 255; WriteImageFile renders with that
    // maximum for 8 bits.
    for (int x = 0; x < width; ++x) out += static_cast<char>(line[x]);
    out.append(stride - width, '\0');
  }
  return out;
}

// Little-endian samples, the bottom row of the picture first.
std::string MakeRaw(const std::vector<uint16_t>& picture, int width, int height) {
  std::string out;
  out.reserve(static_cast<size_t>(width) * height * 2);
  for (int row = height - 1; row >= 0; --row) {
    const uint16_t* line = picture.data() + static_cast<size_t>(row) * width;
    for (int x = 0; x < width; ++x) PutU16(out, line[x]);
  }
  return out;
}

}  // namespace

int32_t PlateScanner::Configure(int32_t mode, int32_t options, const std::string& folder, uint64_t) {
  Log(Call("Configure", std::to_string(mode) + "," + std::to_string(options) + "," + folder));
  int32_t code = m_script.CodeFor("configure");
  if (code != kCodeSuccess) return code;
  // A refused folder leaves an earlier successful configuration in force.
  if (!FolderExists(folder)) return kCodeInvalidTarget;
  m_folder = folder;
  m_configured = true;
  return kCodeSuccess;
}

int32_t PlateScanner::SetImageFile(const std::string& path) {
  Log(Call("SetImageFile", path));
  int32_t code = m_script.CodeFor("setimagefile");
  if (code != kCodeSuccess) return code;
  if (path.empty()) return kCodeInvalidParameter;
  // The path is not tried here. Tick reads it when the scan completes, so a change made during a
  // scan still decides where that picture goes.
  m_imageFile = path;
  return kCodeSuccess;
}

int32_t PlateScanner::SetOpenMode(int32_t mode, uint64_t nowMs) {
  Log(Call("SetOpenMode", std::to_string(mode)));
  int32_t code = m_script.CodeFor("setopenmode");
  if (code != kCodeSuccess) return code;
  if (!m_configured || m_imageFile.empty()) return kCodeNotOpened;
  m_open = true;
  m_connected = true;
  m_plateIn = false;
  // Due at once, but seen only at the next Tick. The delays below count from the opening and a
  // negative one means no event: with the defaults, opening at 1000 queues the initialized status
  // for 1000 and the plate for 1300.
  Schedule(nowMs, EventKind::HardwareStatus, kStatusInitialized);
  if (m_script.plateDelayMs >= 0)
    Schedule(nowMs + static_cast<uint64_t>(m_script.plateDelayMs), EventKind::HardwareStatus, kStatusPlateInserted);
  if (m_script.disconnectDelayMs >= 0)
    Schedule(nowMs + static_cast<uint64_t>(m_script.disconnectDelayMs), EventKind::HardwareStatus,
             kStatusDisconnected);
  if (m_script.reconnectDelayMs >= 0)
    Schedule(nowMs + static_cast<uint64_t>(m_script.reconnectDelayMs), EventKind::HardwareStatus, kStatusConnected);
  return kCodeSuccess;
}

int32_t PlateScanner::CloseScanner() {
  Log(Call("CloseScanner", ""));
  int32_t code = m_script.CodeFor("close");
  if (code != kCodeSuccess) return code;
  // Read before the flags are cleared, so that closing a scanner that is not open can be told
  // apart.
  bool wasOpen = m_open;
  m_open = m_connected = m_plateIn = m_scanning = false;
  // A scan under way never completes after this. The configuration, the image path and the count
  // of ended transfers survive, so the scanner can be opened again without repeating the set-up.
  m_pending.clear();
  return wasOpen ? kCodeSuccess : kCodeNotOpened;
}

int32_t PlateScanner::ShowSetup(int32_t flags) {
  Log(Call("ShowSetup", std::to_string(flags)));
  return m_script.CodeFor("setup");
}

int32_t PlateScanner::ShowAdvancedSetup(int32_t flags) {
  Log(Call("ShowAdvancedSetup", std::to_string(flags)));
  return m_script.CodeFor("advancedsetup");
}

int32_t PlateScanner::Activate(int32_t flags, uint64_t nowMs) {
  Log(Call("Activate", std::to_string(flags)));
  int32_t code = m_script.CodeFor("activate");
  if (code != kCodeSuccess) return code;
  if (!m_open) return kCodeNotOpened;
  if (!m_connected) return kCodeNotConnected;
  if (m_scanning) return kCodeScanning;
  m_scanning = true;
  // A negative delay counts as 0, since the cast to unsigned would wrap it around. The scripted
  // result travels as the event's value and decides in Tick whether a file is written.
  Schedule(nowMs + static_cast<uint64_t>(std::max(0, m_script.scanDelayMs)), EventKind::ImageDone,
           m_script.scanResult);
  return kCodeSuccess;
}

int32_t PlateScanner::EndTransfer(uint64_t nowMs) {
  Log(Call("EndTransfer", ""));
  // Counted before the comparison: with plates=2 the first ended transfer gives 1 < 2 and brings
  // another plate, the second gives 2 < 2 and brings none.
  ++m_transferEnds;
  // The operator puts the next plate in, while there is one.
  const bool platesLeft = m_script.plateCount < 0 || m_transferEnds < m_script.plateCount;
  if (m_open && m_script.nextPlateDelayMs >= 0 && platesLeft)
    Schedule(nowMs + static_cast<uint64_t>(m_script.nextPlateDelayMs), EventKind::HardwareStatus,
             kStatusPlateInserted);
  return kCodeSuccess;
}

uint32_t PlateScanner::GetImageFormat() const {
  if (m_script.hasFormatWord) return m_script.formatWord;
  // The depth goes in the high word for raw samples: 12 bits give 0x000C0001, while 8 bits give
  // plain 2.
  return m_script.bits == 8 ? 2u : (static_cast<uint32_t>(m_script.bits) << 16) | 1u;
}

std::string PlateScanner::GetImageInfo() const {
  // The flag, not the text, decides, so a script can also report an empty information text.
  if (m_script.hasInfo) return m_script.info;
  std::string width = m_script.reportWidth.empty() ? std::to_string(m_script.width) : m_script.reportWidth;
  std::string height = m_script.reportHeight.empty() ? std::to_string(m_script.height) : m_script.reportHeight;
  return "SCANNER=Simulated plate scanner\r\nIMAGEWIDTH=" + width + "\r\nIMAGEHEIGHT=" + height +
         "\r\nPIXELSIZEH=" + m_script.pixelH + "\r\nPIXELSIZEV=" + m_script.pixelV +
         "\r\nBITS=" + std::to_string(m_script.bits) + "\r\n";
}

std::vector<PendingEvent> PlateScanner::Tick(uint64_t nowMs) {
  std::vector<PendingEvent> due;
  // The queue is sorted by due time, so the events are collected in the order they are to be
  // fired.
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    if (it->dueMs <= nowMs) {
      due.push_back(*it);
      it = m_pending.erase(it);
    } else {
      ++it;
    }
  }
  for (const PendingEvent& event : due) {
    if (event.kind == EventKind::HardwareStatus) {
      if (event.value == kStatusDisconnected) m_connected = false;
      if (event.value == kStatusConnected) m_connected = true;
      if (event.value == kStatusPlateInserted) m_plateIn = true;
    } else {
      // The scan ends and the plate is out whatever the result. On success the file is written
      // before the event is returned, so the owner can fire it with the picture already in place.
      m_scanning = false;
      m_plateIn = false;
      if (event.value == kCodeSuccess) WriteImageFile(m_imageFile);
    }
  }
  return due;
}

bool PlateScanner::WriteImageFile(const std::string& path) const {
  // At least one pixel each way, even when the script gives zero or a negative size.
  const int width = std::max(m_script.width, 1), height = std::max(m_script.height, 1);
  // Any depth other than 8 is written as raw samples up to 4095.
  const bool eightBit = m_script.bits == 8;
  std::vector<uint16_t> picture = RenderPhantom(width, height, eightBit ? 255 : 4095, m_script.seed);
  std::string bytes = eightBit ? MakeBmp(picture, width, height, m_script.corruptBmp) : MakeRaw(picture, width, height);
  // Can only shorten: 0 leaves an empty file, and a count beyond the real size changes nothing.
  if (m_script.fileBytes >= 0 && static_cast<uint64_t>(m_script.fileBytes) < bytes.size())
    bytes.resize(static_cast<size_t>(m_script.fileBytes));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

void PlateScanner::Schedule(uint64_t dueMs, EventKind kind, int32_t value) {
  m_pending.push_back({dueMs, kind, value});
  // The stable sort keeps events with the same due time in the order they were queued, so the
  // initialized status stays ahead of a plate with delay 0.
  std::stable_sort(m_pending.begin(), m_pending.end(),
                   [](const PendingEvent& a, const PendingEvent& b) { return a.dueMs < b.dueMs; });
}

}  // namespace dsd
