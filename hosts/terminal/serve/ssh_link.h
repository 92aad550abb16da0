// The SSH side of a connection, through libssh's server API without blocking: the key
// exchange with the server's own key, any user let in with no password or key asked (a
// public show), one session channel whose pty request and window changes tell the terminal
// and whose shell request starts the show; every other request refused (exec, subsystems
// such as sftp, port forwarding both ways, agent and X11 forwarding, environment).
#pragma once

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>

#include <cstdint>
#include <string>

#include "hosts/terminal/session/show_session.h"

namespace serve {

class SshLink {
 public:
  // Takes `fd`, an accepted connection, over.
  SshLink(ssh_bind bind, int fd);
  ~SshLink();
  SshLink(const SshLink&) = delete;
  SshLink& operator=(const SshLink&) = delete;

  // Whatever came is handled; the channel's bytes appended to `data`. False once the
  // connection is over (closed by the client, refused, broken).
  bool Process(std::string& data);
  // The shell was asked for: the show may start.
  bool Ready() const { return shell_; }
  const std::string& terminalType() const { return type_; }
  const terminal::TerminalSize& size() const { return size_; }
  bool TakeResize();

  // Bytes for the viewer's terminal, written as the channel's window lets them; what waits.
  size_t Send(const std::string& bytes);
  size_t Pending() const { return pending_.size() - sent_; }
  // libssh has bytes of its own waiting for the socket.
  bool WantsWrite() const;
  // After Close: what comes handled and dropped, what waits sent; false once the client
  // has closed the connection.
  bool Drain();
  // The last bytes, then the channel and the connection closed.
  void Close(const std::string& lastBytes);

 private:
  static int AuthNone(ssh_session, const char*, void*);
  static int Service(ssh_session, const char*, void*);
  static ssh_channel OpenSession(ssh_session, void* self);
  static int Pty(ssh_session, ssh_channel, const char* term, int w, int h, int pw, int ph,
                 void* self);
  static int Shell(ssh_session, ssh_channel, void* self);
  static int WindowChange(ssh_session, ssh_channel, int w, int h, int pw, int ph, void* self);
  static int Data(ssh_session, ssh_channel, void* data, uint32_t length, int, void* self);
  static int Refuse(ssh_session, ssh_message message, void*);
  void WriteSome();

  ssh_session session_ = nullptr;
  ssh_event event_ = nullptr;
  ssh_channel channel_ = nullptr;
  ssh_server_callbacks_struct server_{};
  ssh_channel_callbacks_struct channelCallbacks_{};
  bool exchanged_ = false;
  bool broken_ = false;
  bool shell_ = false, pty_ = false;
  bool resized_ = false;
  std::string type_;
  terminal::TerminalSize size_;
  std::string* data_ = nullptr;
  std::string pending_;
  size_t sent_ = 0;
};

// The server's host key in `folder` (made there on first start, mode 0600), into `bind`.
bool LoadHostKey(ssh_bind bind, const std::string& folder, std::string& error);

}  // namespace serve
