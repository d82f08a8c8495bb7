// DICOM UIDs made on this workstation: root, volume serial, machine number,
// local date and time and a process-wide counter; and the optional UDP UID
// service, which nothing turns on.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "framework/Collections.h"
#include "framework/CString.h"

// The organisation's root. Kept short: the components after it take up to
// 44 characters and a UID may hold 64.
extern const char DefaultUidRoot[];

struct UidServiceSettings {
  bool enabled = false;
  CString host;
  uint32_t port = 0;
  CString requesterName;
};
UidServiceSettings& TheUidServiceSettings();

#pragma pack(push, 1)
struct UidServiceRequest {
  char requestId[64];
  char root[32];
  char requester[32];
  uint8_t one;
  uint8_t zero;
  uint16_t version;
  uint8_t reserved[126];
};
struct UidServiceReply {
  uint32_t status;
  char uid[252];
};
#pragma pack(pop)
static_assert(sizeof(UidServiceRequest) == 258 && offsetof(UidServiceRequest, root) == 64 &&
              offsetof(UidServiceRequest, requester) == 96 && offsetof(UidServiceRequest, version) == 130);
static_assert(sizeof(UidServiceReply) == 256 && offsetof(UidServiceReply, uid) == 4);

// Under the root, or DefaultUidRoot for a null or empty root.
CString CreateDicomUID(const char* root);
CString GetDicomUID(const char* root);
CString GenerateDicomUID(const char* root);
CString RequestUIDFromService(const char* root);
UidServiceRequest BuildUidServiceRequest(const char* root, const char* requester);
// The reply's UID, or "" when refused, malformed or not a valid UID.
CString ParseUidServiceReply(const void* data, int size);

uint32_t GetMachineNumber();
uint64_t GetFirstAdapterAddress();
uint32_t MachineNumberFromAddress(uint64_t address);

bool SplitUIDComponents(const char* text, CStringArray& components);
bool IsValidDicomUID(const char* text);
CString RepairDicomUID(const char* text);

// The UID layout for the given parts, before letters become digits.
CString FormatDicomUID(const char* root, const char* volumeSerial, uint32_t machine, const SYSTEMTIME& now,
                       uint32_t counter);
// Test seam: the counter value the next UID takes.
uint32_t PeekDicomUidCounter();
