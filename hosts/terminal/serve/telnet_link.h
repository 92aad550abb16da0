// The telnet side of a connection, through libtelnet: the options a terminal needs asked
// for (binary both ways, the server's echo so the client echoes nothing, no go-ahead, the
// window size, the terminal type), the terminal's bytes taken out of the protocol and the
// show's bytes put in (IAC doubled).
#pragma once

#include <cstdint>
#include <string>

// libtelnet.h uses size_t without including what declares it.
// clang-format off
#include <cstddef>
#include <libtelnet.h>
// clang-format on

#include "hosts/terminal/session/show_session.h"

namespace serve {

class TelnetLink {
 public:
  TelnetLink();
  ~TelnetLink();
  TelnetLink(const TelnetLink&) = delete;
  TelnetLink& operator=(const TelnetLink&) = delete;

  // The server's opening requests.
  void Open(std::string& wire);
  // Bytes from the client: the terminal's own into `data`, the protocol's answers into
  // `wire`. False when the client broke the protocol (a subnegotiation past libtelnet's
  // bound among them, as a terminal type of a hundred kilobytes is).
  bool Receive(const uint8_t* bytes, size_t length, std::string& data, std::string& wire);
  void Send(const std::string& terminalBytes, std::string& wire);

  // The client has told its size and type, or said it will not.
  bool Told() const { return sizeSettled_ && typeSettled_; }
  const std::string& terminalType() const { return type_; }
  const terminal::TerminalSize& size() const { return size_; }
  // The size changed since the last call.
  bool TakeResize();

 private:
  static void Event(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(telnet_event_t* event);

  telnet_t* telnet_ = nullptr;
  std::string* data_ = nullptr;
  std::string* wire_ = nullptr;
  bool fault_ = false;
  bool sizeSettled_ = false, typeSettled_ = false;
  bool resized_ = false;
  std::string type_;
  terminal::TerminalSize size_;
};

}  // namespace serve
