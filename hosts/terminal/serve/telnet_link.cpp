/*
 * Carries a terminal's bytes over telnet in both directions. libtelnet calls Event from inside
 * telnet_recv, telnet_send and telnet_negotiate, and Handle sorts what it brings: bytes for the
 * terminal, bytes for the socket, and what the client tells about itself. data_ and wire_ point at
 * the caller's strings only while such a call runs. The size, the type and a fault stay in the
 * object between calls.
 */
#include "hosts/terminal/serve/telnet_link.h"

#include "hosts/terminal/serve/remote_terminal.h"

namespace serve {

namespace {

// What the server does itself (WILL) and wants of the client (DO).
const telnet_telopt_t Options[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},  {-1, 0, 0},
};

}  // namespace

// libtelnet keeps both pointers: the table must outlive the handle, and this object must stay at
// its address.
TelnetLink::TelnetLink() : telnet_(telnet_init(Options, Event, 0, this)) {}

TelnetLink::~TelnetLink() {
  if (telnet_ != nullptr) telnet_free(telnet_);
}

void TelnetLink::Event(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetLink*>(self)->Handle(event);
}

void TelnetLink::Handle(telnet_event_t* e) {
  switch (e->type) {
    case TELNET_EV_DATA:
      if (data_ != nullptr) data_->append(e->data.buffer, e->data.size);
      break;
    case TELNET_EV_SEND:
      if (wire_ != nullptr) wire_->append(e->data.buffer, e->data.size);
      break;
    case TELNET_EV_WILL:
      // Agreeing to the option names no type yet, so it is asked for here; the request goes out
      // through TELNET_EV_SEND into the same wire_.
      if (e->neg.telopt == TELNET_TELOPT_TTYPE) telnet_ttype_send(telnet_);
      break;
    case TELNET_EV_WONT:
      // A refusal settles the question too, or Told would stay false for such a client.
      if (e->neg.telopt == TELNET_TELOPT_NAWS) sizeSettled_ = true;
      if (e->neg.telopt == TELNET_TELOPT_TTYPE) typeSettled_ = true;
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (e->sub.telopt == TELNET_TELOPT_NAWS && e->sub.size == 4) {
        const auto* b = reinterpret_cast<const uint8_t*>(e->sub.buffer);
        terminal::TerminalSize told;
        // Two bytes each, high byte first: 0, 132, 0, 43 is 132 columns by 43 rows, before the
        // clamp.
        told.columns = b[0] << 8 | b[1];
        told.rows = b[2] << 8 | b[3];
        size_ = ClampedSize(told);
        sizeSettled_ = true;
        resized_ = true;
      }
      break;
    case TELNET_EV_TTYPE:
      // Only the first name counts; later ones leave type_ as it is.
      if (e->ttype.cmd == TELNET_TTYPE_IS && !typeSettled_) {
        type_ = TerminalTypeName(e->ttype.name != nullptr ? e->ttype.name : "");
        typeSettled_ = true;
      }
      break;
    // Debian's libtelnet leaves a warning's code unset: any warning (a subnegotiation past
    // its bound among them) is the client's fault, as an error is.
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
      fault_ = true;
      break;
    default:
      break;
  }
}

void TelnetLink::Open(std::string& wire) {
  wire_ = &wire;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
  wire_ = nullptr;
}

bool TelnetLink::Receive(const uint8_t* bytes, size_t length, std::string& data,
                         std::string& wire) {
  // A fault is final: nothing more reaches libtelnet from this client.
  if (fault_) return false;
  data_ = &data;
  wire_ = &wire;
  telnet_recv(telnet_, reinterpret_cast<const char*>(bytes), length);
  data_ = nullptr;
  wire_ = nullptr;
  return !fault_;
}

void TelnetLink::Send(const std::string& terminalBytes, std::string& wire) {
  if (terminalBytes.empty()) return;
  wire_ = &wire;
  telnet_send(telnet_, terminalBytes.data(), terminalBytes.size());
  wire_ = nullptr;
}

bool TelnetLink::TakeResize() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

}  // namespace serve
