/*
 * Checks how DICOM UIDs are formatted, validated, repaired, kept unique between processes and
 * fetched over UDP. The first group needs the service settings at their disabled default, so that
 * UIDs are made locally; for uniqueness it starts this same executable again and compares the
 * output of every process. The second group enables the service through ServiceScope and answers
 * from a loopback socket on a second thread, because CreateDicomUID waits for the reply on the
 * calling thread.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dicom/DicomUid.h"

namespace {

SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s) {
  SYSTEMTIME st{};
  st.wYear = WORD(y), st.wMonth = WORD(mo), st.wDay = WORD(d);
  st.wHour = WORD(h), st.wMinute = WORD(mi), st.wSecond = WORD(s);
  return st;
}

TEST(DicomUid, LayoutOfTheGeneratedText) {
  uint32_t machine = MachineNumberFromAddress(0x001A2B3C4D5E0000ull);
  EXPECT_EQ(machine, 343127u);
  // The hour has no leading zero but minute and second keep two digits, so 09:07:03 becomes 90703.
  EXPECT_EQ(FormatDicomUID("1.2.3", "4E3F00A9", machine, At(2024, 3, 5, 9, 7, 3), 1),
            "1.2.3.4E3F00A9.343127.20240305.90703.1");
  EXPECT_EQ(FormatDicomUID("1.2.3", "1", 1, At(2024, 12, 31, 23, 59, 58), 42).Right(9), "235958.42");
  CString early = FormatDicomUID("1.2.3", "1", 1, At(2024, 3, 5, 0, 7, 3), 1);
  EXPECT_EQ(RepairDicomUID(early), "1.2.3.1.1.20240305.703.1");
  // A lone 0 stays, as DICOM allows; 00000 at midnight has leading zeros.
  EXPECT_EQ(RepairDicomUID(FormatDicomUID("1.2", "0", 1, At(2024, 3, 5, 0, 0, 0), 1)), "1.2.0.1.20240305.1.1");
}

TEST(DicomUid, ValidationAndRepair) {
  struct Case {
    const char* text;
    bool valid;
    const char* repaired;
  };
  // Repair keeps a component's digits and strips leading zeros; a component that is empty or made
  // of several zeros becomes 1. Thus 1.02..x3 turns 02 into 2, the empty part into 1 and x3 into
  // 3. A trailing dot passes validation but is still removed.
  const Case cases[] = {
      {"1.2.840.10008.1.2.1", true, "1.2.840.10008.1.2.1"},
      {"1.2.0.3", true, "1.2.0.3"},
      {"1.2.00.3", false, "1.2.1.3"},
      {"1.2.826.0.1.3680043.10.1435", true, "1.2.826.0.1.3680043.10.1435"},
      {"1.02..x3", false, "1.2.1.3"},
      {"1.2.x05", false, "1.2.5"},
      {"1.2.", true, "1.2"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDicomUID(c.text), c.valid) << c.text;
    EXPECT_EQ(RepairDicomUID(c.text), c.repaired) << c.text;
  }
}

TEST(DicomUid, GeneratedUidsAreValidAndUnderTheirRoot) {
  CString uid = CreateDicomUID("1.2.ABC");
  // Letters in a root come out as digits here, ABC as 123, whereas the repair cases above drop an
  // x.
  EXPECT_EQ(uid.Left(8), "1.2.123.");
  EXPECT_TRUE(IsValidDicomUID(uid)) << static_cast<const char*>(uid);
  EXPECT_LE(uid.GetLength(), 64);
  for (const char* root : {static_cast<const char*>(nullptr), ""}) {
    CString d = CreateDicomUID(root);
    // The extra character compared is the dot, so a longer number that merely begins like the
    // root's last component cannot match.
    EXPECT_EQ(d.Left(static_cast<int>(std::strlen(DefaultUidRoot)) + 1), CString(DefaultUidRoot) + ".");
  }
  // A root that leaves no room falls back to the default root.
  CString longRoot = "1.2.840.99999.1234567890.1234567890.1234567890";
  // This root has 46 characters, leaving 18 of the 64 DICOM allows; the date with its dot alone
  // would take 9 of them.
  CString fallback = CreateDicomUID(longRoot);
  EXPECT_LE(fallback.GetLength(), 64);
  EXPECT_TRUE(IsValidDicomUID(fallback));
  EXPECT_EQ(fallback.Left(static_cast<int>(std::strlen(DefaultUidRoot))), DefaultUidRoot);
}

TEST(DicomUid, CounterAdvancesByOne) {
  uint32_t before = PeekDicomUidCounter();
  EXPECT_NE(before, 0u);
  GenerateDicomUID("1.2");
  // One step also shows that peeking consumes nothing, since the first peek would otherwise have
  // moved the counter too.
  EXPECT_EQ(PeekDicomUidCounter(), before + 1);
}

std::vector<std::string> Burst(int count) {
  std::vector<std::string> uids;
  for (int i = 0; i < count; ++i) uids.emplace_back(static_cast<const char*>(CreateDicomUID(nullptr)));
  return uids;
}

// Run as a child by the test below: writes a burst of UIDs to a file.
TEST(DicomUid, ChildBurst) {
  // Without the variable, as in an ordinary run of the whole suite, the test skips itself and
  // writes nothing.
  const char* out = std::getenv("SEVRIN_UID_BURST_FILE");
  if (!out) GTEST_SKIP() << "only as a child process";
  std::ofstream file(out);
  for (const std::string& uid : Burst(3000)) file << uid << "\n";
}

// Returns the child's process handle, which the caller must close, or null if it could not start.
// The filter limits the child to ChildBurst; without it the child would run the whole suite and
// start children of its own.
HANDLE StartChild(const std::string& outFile) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // The child inherits the environment as it is when CreateProcessA runs, so the variable is set
  // just before and removed just after.
  SetEnvironmentVariableA("SEVRIN_UID_BURST_FILE", outFile.c_str());
  std::string command = std::string("\"") + self + "\" --gtest_filter=DicomUid.ChildBurst";
  STARTUPINFOA si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA("SEVRIN_UID_BURST_FILE", nullptr);
  if (!ok) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// A file that cannot be opened gives an empty list, which the caller's check for 3000 lines then
// reports.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(DicomUid, UniqueAcrossABurstTwoProcessesAndARestart) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id in the name keeps test runs going on at the same time from sharing files.
  std::string base = std::string(temp) + "sevrin_uid_" + std::to_string(GetCurrentProcessId());
  // Two processes at once, then one more after they ended (the module restarted).
  HANDLE a = StartChild(base + "_a.txt");
  HANDLE b = StartChild(base + "_b.txt");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Made before waiting, so this process can generate while both children do.
  std::vector<std::string> mine = Burst(3000);
  HANDLE both[] = {a, b};
  // TRUE waits for both children, so their files are complete before they are read.
  ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, 120000), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
  HANDLE c = StartChild(base + "_c.txt");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(WaitForSingleObject(c, 120000), WAIT_OBJECT_0);
  CloseHandle(c);

  // The set drops duplicates while total counts every insertion, so equal numbers at the end mean
  // that no UID occurred twice.
  std::set<std::string> all;
  size_t total = 0;
  for (auto* list : {&mine}) {
    for (const std::string& uid : *list) all.insert(uid), ++total;
  }
  for (const char* suffix : {"_a.txt", "_b.txt", "_c.txt"}) {
    std::vector<std::string> lines = ReadLines(base + suffix);
    EXPECT_EQ(lines.size(), 3000u) << suffix;
    for (const std::string& uid : lines) {
      EXPECT_TRUE(IsValidDicomUID(uid.c_str())) << uid;
      EXPECT_LE(uid.size(), 64u) << uid;
      all.insert(uid), ++total;
    }
    DeleteFileA((base + suffix).c_str());
  }
  EXPECT_EQ(all.size(), total);
}

TEST(DicomUid, ServiceRequestAndReply) {
  UidServiceRequest request = BuildUidServiceRequest("1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16", "ws");
  EXPECT_EQ(std::strlen(request.requestId), 36u);
  EXPECT_EQ(request.requestId[8], '-');
  // The root passed in has 38 characters and is cut to 31.
  EXPECT_EQ(std::strlen(request.root), 31u);
  EXPECT_STREQ(request.requester, "ws");
  EXPECT_EQ(request.one, 1);
  EXPECT_EQ(request.version, 1);

  UidServiceReply reply{};
  reply.status = 1;
  std::strcpy(reply.uid, "1.2.840.5");
  EXPECT_EQ(ParseUidServiceReply(&reply, sizeof(reply)), "1.2.840.5");
  // The size must match exactly; one byte less rejects an otherwise good reply.
  EXPECT_EQ(ParseUidServiceReply(&reply, sizeof(reply) - 1), "");
  // An invalid UID from the service is refused, not repaired.
  std::strcpy(reply.uid, "1.2.0x");
  EXPECT_EQ(ParseUidServiceReply(&reply, sizeof(reply)), "");
  std::memset(reply.uid, '1', sizeof(reply.uid));  // no terminator, far too long
  EXPECT_EQ(ParseUidServiceReply(&reply, sizeof(reply)), "");
  reply.status = 0;
  std::strcpy(reply.uid, "1.2.840.5");
  EXPECT_EQ(ParseUidServiceReply(&reply, sizeof(reply)), "");
}

TEST(DicomUid, ServiceOffMeansLocalGeneration) {
  EXPECT_FALSE(TheUidServiceSettings().enabled);
  EXPECT_EQ(RequestUIDFromService("1.2"), "");
}

}  // namespace

// ---- The UID service, answered by a peer on this machine.

#include <winsock2.h>

#include <thread>

namespace {

struct Winsock {
  Winsock() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  ~Winsock() { WSACleanup(); }
};

// A loopback UDP socket on a free port. winsock is declared first so that Winsock starts before
// the socket is created and is cleaned up only after the destructor has closed it.
struct UdpPeer {
  Winsock winsock;
  SOCKET socket = INVALID_SOCKET;
  uint16_t port = 0;
  UdpPeer() {
    socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Binding to port 0 lets the system choose; getsockname tells which port it took.
    int len = sizeof a;
    getsockname(socket, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    // Ends the wait after five seconds if no request comes, so that joining the peer thread cannot
    // hang.
    DWORD timeout = 5000;
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  }
  ~UdpPeer() { closesocket(socket); }
};

// Restores the default settings on leaving, so later tests find the service disabled again.
struct ServiceScope {
  explicit ServiceScope(uint16_t port) {
    auto& s = TheUidServiceSettings();
    s.enabled = true;
    s.host = "127.0.0.1";
    s.port = port;
    s.requesterName = "tester";
  }
  ~ServiceScope() {
    TheUidServiceSettings() = UidServiceSettings();
  }
};

// Waits for one request on the service socket and answers it from `from`.
void AnswerOnce(UdpPeer& service, SOCKET from, const char* uid, UidServiceRequest* seen) {
  sockaddr_in client{};
  int len = sizeof client;
  char buffer[512];
  int got = recvfrom(service.socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&client), &len);
  // A datagram of another size leaves seen untouched, and the checks on its fields then fail.
  if (got == static_cast<int>(sizeof(UidServiceRequest))) std::memcpy(seen, buffer, sizeof *seen);
  UidServiceReply reply{};
  reply.status = 1;
  std::strcpy(reply.uid, uid);
  sendto(from, reinterpret_cast<const char*>(&reply), sizeof reply, 0, reinterpret_cast<sockaddr*>(&client), len);
}

TEST(UidService, ReplyOfTheConfiguredPeerIsTaken) {
  UdpPeer service;
  ServiceScope scope(service.port);
  UidServiceRequest seen{};
  std::thread peer([&] { AnswerOnce(service, service.socket, "1.2.840.777.1", &seen); });
  CString uid = CreateDicomUID("1.2.3");
  peer.join();
  EXPECT_EQ(uid, "1.2.840.777.1");
  EXPECT_STREQ(seen.root, "1.2.3");
  EXPECT_STREQ(seen.requester, "tester");
}

TEST(UidService, ReplyFromAnotherSenderIsIgnored) {
  UdpPeer service, stranger;
  ServiceScope scope(service.port);
  UidServiceRequest seen{};
  std::thread peer([&] { AnswerOnce(service, stranger.socket, "1.2.840.666.1", &seen); });
  CString uid = CreateDicomUID("1.2.3");
  peer.join();
  // No answer from the configured peer: made locally after the wait.
  EXPECT_NE(uid, "1.2.840.666.1");
  EXPECT_EQ(uid.Left(6), "1.2.3.");
}

}  // namespace
