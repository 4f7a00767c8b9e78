// Telnet on the caller's line, over libtelnet's state machine: the door's
// bytes go out with 0xFF doubled; commands, negotiation and subnegotiation
// are taken out of what comes in; the door offers to echo and to suppress
// go-ahead and asks for binary both ways (a telnet client then sends each
// key as it is typed), and refuses every other option. CR NUL and CR LF
// read as the one CR of Enter.
#pragma once
#include <string>
#include <string_view>

struct telnet_t;
union telnet_event_t;

namespace rb {

enum class TelnetChoice { kAuto, kOn, kOff };
// RATBON_TELNET's value; anything unknown is auto.
TelnetChoice TelnetSetting(const char* value);
// Whether a line on descriptor `fd` speaks telnet: a socket the host named
// as the caller's does, and so does a TCP connection (the caller's own, as
// inetd hands it over); a Unix-domain socket, a pipe or a terminal is a
// host's relay and does not, unless the setting says so.
bool TelnetWanted(TelnetChoice choice, int fd, bool namedSocket);

class TelnetCodec {
 public:
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // The door's opening offers, for the wire.
  std::string Start();
  // Bytes from the wire: the caller's data is appended to `data`, answers
  // to negotiation to `wire`, the door's output still waiting to go. An
  // answer is dropped while `wire` holds kAnswerBacklogLimit bytes or
  // more: a client that asks again and again without reading would
  // otherwise grow the door's memory without end, and a client that does
  // not read is waiting for no answer.
  void Receive(std::string_view bytes, std::string& data, std::string& wire);
  static constexpr size_t kAnswerBacklogLimit = 64 * 1024;
  // The door's bytes as they go on the wire.
  std::string Encode(std::string_view bytes);

 private:
  static void OnEvent(telnet_t* t, telnet_event_t* ev, void* self);
  void TakeData(std::string_view bytes);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;
  std::string* wire_ = nullptr;
  bool afterCr_ = false;
};

}  // namespace rb
