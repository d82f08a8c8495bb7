// Winsock must come before windows.h.
#include <winsock2.h>

#include "dicom/DicomUid.h"

#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <vector>

#include "support/StringUtilities.h"
#include "support/WorkstationIdentity.h"

// ISO's documentation enterprise arc stands in until the organisation's own
// registered root is configured here.
const char DefaultUidRoot[] = "1.3.6.1.4.1.32473";

namespace {

constexpr int kMaxUidLength = 64;
constexpr char kServiceRequestId[] = "6B1D3C52-0F47-4E8A-9C1B-5A7E2D90F3C4";

// Two processes on one workstation in the same second must not share
// counter values, so each starts at its own point.
uint32_t InitialCounter() {
  // The process number fills the bits above the low 16 and the tick count fills those: process
  // 0x1234 at tick count 500 starts at 0x12340000 + 500 = 305398260. The 64-bit product cannot
  // wrap before the remainder brings it below 2^31.
  uint64_t start = (uint64_t{GetCurrentProcessId()} * 65536u + (GetTickCount() & 0xFFFFu)) % 0x80000000u;
  return start ? static_cast<uint32_t>(start) : 1u;
}

std::atomic<uint32_t>& Counter() {
  static std::atomic<uint32_t> counter{InitialCounter()};
  return counter;
}

// 0 means not determined yet, so GetMachineNumber must never store it.
std::atomic<uint32_t> MachineNumberCache{0};

SYSTEMTIME LocalNow() {
  __time64_t now = _time64(nullptr);
  tm local{};
  _localtime64_s(&local, &now);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  st.wSecond = static_cast<WORD>(local.tm_sec);
  return st;
}

// Bounded copy with the terminator always in place.
void CopyField(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  // Copying one byte less than the field leaves the zero from memset at the end. A longer text is
  // cut, and a null one leaves the field all zeros.
  if (text) std::strncpy(field, text, size - 1);
}

}  // namespace

UidServiceSettings& TheUidServiceSettings() {
  static UidServiceSettings settings;
  return settings;
}

uint32_t PeekDicomUidCounter() { return Counter().load(); }

CString FormatDicomUID(const char* root, const char* volumeSerial, uint32_t machine, const SYSTEMTIME& now,
                       uint32_t counter) {
  // The hour has no padding, since a UID component must not start with 0: 09:07:02 gives 90702. In
  // the hour after midnight a zero still leads, so 00:07:02 gives 00702, which GetDicomUID has
  // RepairDicomUID shorten to 702.
  return FormatString("%s.%s.%lu.%04lu%02lu%02lu.%lu%02lu%02lu.%lu", root ? root : "", volumeSerial ? volumeSerial : "",
                      static_cast<unsigned long>(machine), static_cast<unsigned long>(now.wYear),
                      static_cast<unsigned long>(now.wMonth), static_cast<unsigned long>(now.wDay),
                      static_cast<unsigned long>(now.wHour), static_cast<unsigned long>(now.wMinute),
                      static_cast<unsigned long>(now.wSecond), static_cast<unsigned long>(counter));
}

CString GenerateDicomUID(const char* root) {
  SYSTEMTIME now = LocalNow();
  // The atomic increment gives each call its own number, so threads asking within the same second
  // do not get the same UID.
  uint32_t counter = Counter().fetch_add(1);
  CString uid = FormatDicomUID(root, GetVolumeSerialText(false), GetMachineNumber(), now, counter);
  // A UID holds digits and dots only, so letters are replaced and blanks removed. This works on
  // the whole text, the root included.
  LettersToDigits(uid, true, false, ' ');
  RemoveCharacters(uid, " ");
  return uid;
}

// Three shifted copies of the address are folded together and cut to 20 bits, at most 1048575 or
// seven digits. For 0x01000002 the copies are 0, 1 and 0x01000002, which give 3.
uint32_t MachineNumberFromAddress(uint64_t m) { return static_cast<uint32_t>(((m >> 48) ^ (m >> 24) ^ m) & 0xFFFFF); }

uint32_t GetMachineNumber() {
  if (uint32_t known = MachineNumberCache.load()) return known;
  uint32_t number = MachineNumberFromAddress(GetFirstAdapterAddress());
  // The fallbacks stay within 20 bits too, so the UID keeps its length.
  if (number == 0) number = GetCurrentProcessId() & 0xFFFFF;
  // Setting the lowest bit rules out 0, the mark of an empty cache.
  if (number == 0) number = (GetTickCount() & 0xFFFFF) | 1;
  MachineNumberCache.store(number);
  return number;
}

uint64_t GetFirstAdapterAddress() {
  std::vector<unsigned char> buffer(10368);
  ULONG size = static_cast<ULONG>(buffer.size());
  auto* info = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  // A failure, which includes a list too long for the buffer, gives 0 and sends GetMachineNumber
  // to its fallbacks.
  if (GetAdaptersInfo(info, &size) != ERROR_SUCCESS) return 0;
  for (IP_ADAPTER_INFO* a = info; a; a = a->Next) {
    uint64_t m = 0;
    for (int i = 0; i < 8; ++i) m = (m << 8) | a->Address[i];
    // An adapter whose address is all zeros is passed over.
    if (m) return m;
  }
  return 0;
}

CString CreateDicomUID(const char* root) { return GetDicomUID(IsNullOrEmpty(root) ? DefaultUidRoot : root); }

CString GetDicomUID(const char* root) {
  CString uid;
  // The service comes first. Whatever goes wrong there shows as an empty text, and the UID is then
  // generated locally.
  if (TheUidServiceSettings().enabled) uid = RequestUIDFromService(root);
  if (uid.IsEmpty()) uid = GenerateDicomUID(root);
  if (!IsValidDicomUID(uid)) uid = RepairDicomUID(uid);
  // A long root leaves no room for the generated components.
  if (uid.GetLength() > kMaxUidLength) {
    uid = GenerateDicomUID(DefaultUidRoot);
    if (!IsValidDicomUID(uid)) uid = RepairDicomUID(uid);
  }
  return uid;
}

UidServiceRequest BuildUidServiceRequest(const char* root, const char* requester) {
  UidServiceRequest request{};
  CopyField(request.requestId, sizeof(request.requestId), kServiceRequestId);
  CopyField(request.root, sizeof(request.root), root);
  CopyField(request.requester, sizeof(request.requester), requester);
  request.one = 1;
  request.version = 1;
  return request;
}

CString ParseUidServiceReply(const void* data, int size) {
  // Only a reply of exactly the expected size is read.
  if (!data || size != static_cast<int>(sizeof(UidServiceReply))) return CString();
  UidServiceReply reply;
  std::memcpy(&reply, data, sizeof(reply));
  if (reply.status == 0) return CString();
  // The terminator is set before the field is read as a string, since the received bytes need not
  // contain one.
  reply.uid[sizeof(reply.uid) - 1] = 0;
  CString uid(reply.uid);
  if (uid.GetLength() > kMaxUidLength || !IsValidDicomUID(uid)) return CString();
  return uid;
}

CString RequestUIDFromService(const char* root) {
  const UidServiceSettings& settings = TheUidServiceSettings();
  if (settings.host.IsEmpty() || settings.port == 0 || settings.port > 65535) return CString();
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return CString();
  // From here on a failure falls through the nested blocks with an empty result, so the socket,
  // the address list and Winsock are each released at the level that acquired them.
  CString result;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* peer = nullptr;
  CString port = FormatString("%u", settings.port);
  if (getaddrinfo(settings.host, port, &hints, &peer) == 0 && peer) {
    SOCKET s = socket(peer->ai_family, peer->ai_socktype, peer->ai_protocol);
    if (s != INVALID_SOCKET) {
      u_long nonBlocking = 1;
      ioctlsocket(s, FIONBIO, &nonBlocking);
      // Connected, so only datagrams from the configured peer arrive.
      if (connect(s, peer->ai_addr, static_cast<int>(peer->ai_addrlen)) == 0) {
        UidServiceRequest request = BuildUidServiceRequest(root, settings.requesterName);
        if (send(s, reinterpret_cast<const char*>(&request), sizeof(request), 0) == sizeof(request)) {
          // The spare byte lets a datagram one byte too long arrive with its true size, which
          // ParseUidServiceReply refuses.
          char buffer[sizeof(UidServiceReply) + 1];
          // There are 21 reads with a wait of 250 ms after each of the first 20, so a silent
          // service holds the caller for about 5 seconds. Any datagram or other error ends the
          // loop, even when the reply is refused.
          for (int attempt = 0; attempt <= 20; ++attempt) {
            int got = recv(s, buffer, sizeof(buffer), 0);
            if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
              if (attempt < 20) Sleep(250);
              continue;
            }
            if (got > 0) result = ParseUidServiceReply(buffer, got);
            break;
          }
        }
      }
      closesocket(s);
    }
    freeaddrinfo(peer);
  }
  WSACleanup();
  return result;
}

bool SplitUIDComponents(const char* text, CStringArray& components) {
  components.RemoveAll();
  if (IsNullOrEmpty(text)) return false;
  const char* start = text;
  for (const char* p = text; *p; ++p) {
    if (*p == '.') {
      // Two dots in a row give an empty component, which IsValidDicomUID rejects and
      // RepairDicomUID turns into 1.
      components.Add(CString(start, static_cast<int>(p - start)));
      start = p + 1;
    }
  }
  if (*start) components.Add(CString(start));
  return components.GetSize() > 0;
}

// The length is not tested here; callers compare it with kMaxUidLength themselves.
bool IsValidDicomUID(const char* text) {
  CStringArray parts;
  if (!SplitUIDComponents(text, parts)) return false;
  for (int i = 0; i < parts.GetSize(); ++i) {
    const CString& part = parts[i];
    // A lone 0 is a valid component (as in 1.2.826.0.1); only leading zeros are not.
    if (part.IsEmpty() || (part[0] == '0' && part.GetLength() > 1) || !HasOnlyDigits(part, "")) return false;
  }
  return true;
}

// Each component is repaired on its own: 1.02.a0b7.x becomes 1.2.7.1. The 02 loses its zero, a0b7
// leaves 07 and then 7, and x has no digits and becomes 1.
CString RepairDicomUID(const char* text) {
  CStringArray parts;
  CString result;
  if (!SplitUIDComponents(text, parts)) return result;
  for (int i = 0; i < parts.GetSize(); ++i) {
    CString part = parts[i];
    // A lone 0 is kept, whereas 00 would lose both zeros below and become 1.
    if (part == "0") {
      result += result.IsEmpty() ? "0" : ".0";
      continue;
    }
    while (!part.IsEmpty() && part[0] == '0') part = part.Mid(1);
    KeepDigitsOnly(part);
    // Digits freed from other characters may start with 0 again.
    while (!part.IsEmpty() && part[0] == '0') part = part.Mid(1);
    if (part.IsEmpty()) part = "1";
    if (!result.IsEmpty()) result += ".";
    result += part;
  }
  return result;
}
