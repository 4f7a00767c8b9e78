/*
 * Puts telnet on the caller's line through libtelnet: the option table fixes what the door agrees
 * to, TelnetSetting and TelnetWanted decide whether a line speaks telnet at all, and TelnetCodec
 * turns libtelnet's callback events into appends to caller strings. Start, Receive and Encode each
 * point data_ and wire_ at their own strings only for the length of one libtelnet call, so that
 * OnEvent writes there. Outside such a call both are null, and any event that arrives is dropped.
 */
#include "serial/telnet_codec.h"

#include <libtelnet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <new>

namespace rb {
namespace {

// The options the door speaks; libtelnet refuses every other one.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// Only an IPv4 or IPv6 socket counts; a Unix-domain socket from a host's relay fails the family
// test.
bool IsTcpSocket(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  return addr.ss_family == AF_INET || addr.ss_family == AF_INET6;
}

}  // namespace

TelnetChoice TelnetSetting(const char* value) {
  std::string v;
  // A null value reads as empty and so as auto; case is folded, so "ON" and "Off" match too.
  for (const char* p = value ? value : ""; *p; ++p) {
    v.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  }
  if (v == "on") return TelnetChoice::kOn;
  if (v == "off") return TelnetChoice::kOff;
  return TelnetChoice::kAuto;
}

bool TelnetWanted(TelnetChoice choice, int fd, bool namedSocket) {
  if (choice == TelnetChoice::kOn) return true;
  if (choice == TelnetChoice::kOff) return false;
  return namedSocket || IsTcpSocket(fd);
}

TelnetCodec::TelnetCodec() : telnet_(telnet_init(kOptions, &TelnetCodec::OnEvent, 0, this)) {
  // A failed telnet_init surfaces as std::bad_alloc, so a constructed codec always holds a state
  // machine.
  if (telnet_ == nullptr) throw std::bad_alloc();
}

TelnetCodec::~TelnetCodec() { telnet_free(telnet_); }

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* ev, void* self) {
  auto* me = static_cast<TelnetCodec*>(self);
  switch (ev->type) {
    case TELNET_EV_DATA:
      if (me->data_) me->TakeData(std::string_view(ev->data.buffer, ev->data.size));
      break;
    case TELNET_EV_SEND:
      // The limit is checked before appending, so one answer can carry the buffer somewhat past
      // it.
      if (me->wire_ && me->wire_->size() < kAnswerBacklogLimit) {
        me->wire_->append(ev->data.buffer, ev->data.size);
      }
      break;
    default:
      // Negotiation is answered by the option table; commands, subnegotiation
      // and protocol errors carry nothing for the door.
      break;
  }
}

void TelnetCodec::TakeData(std::string_view bytes) {
  for (char ch : bytes) {
    // afterCr_ lives across calls, so a CR that ends one Receive still swallows the LF or NUL that
    // starts the next one; "a\r\nb" gives "a\rb".
    if (afterCr_ && (ch == '\n' || ch == '\0')) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = ch == '\r';
    data_->push_back(ch);
  }
}

std::string TelnetCodec::Start() {
  std::string wire;
  wire_ = &wire;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  wire_ = nullptr;
  return wire;
}

void TelnetCodec::Receive(std::string_view bytes, std::string& data, std::string& wire) {
  data_ = &data;
  wire_ = &wire;
  telnet_recv(telnet_, bytes.data(), bytes.size());
  data_ = nullptr;
  wire_ = nullptr;
}

std::string TelnetCodec::Encode(std::string_view bytes) {
  std::string wire;
  wire_ = &wire;
  telnet_send(telnet_, bytes.data(), bytes.size());
  wire_ = nullptr;
  return wire;
}

}  // namespace rb
