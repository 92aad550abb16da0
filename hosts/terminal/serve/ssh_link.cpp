/*
 * Carries one viewer's SSH connection on libssh without blocking, and loads or makes the server's
 * host key. Process first finishes the key exchange, then polls the session; the static callbacks
 * run inside that poll and record the terminal, the shell request and the input on the link.
 * Output waits in pending_ and leaves as the client's channel window allows. After Close, Drain
 * keeps the session moving without taking input.
 */
#include "hosts/terminal/serve/ssh_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/terminal/serve/remote_terminal.h"

namespace serve {

SshLink::SshLink(ssh_bind bind, int fd) : session_(ssh_new()) {
  if (ssh_bind_accept_fd(bind, session_, fd) != SSH_OK) {
    // Process and Drain then report failure and Close does nothing, since no callbacks or event
    // were set up.
    broken_ = true;
    close(fd);
    return;
  }
  ssh_set_blocking(session_, 0);
  server_.userdata = this;
  server_.auth_none_function = AuthNone;
  server_.service_request_function = Service;
  server_.channel_open_request_session_function = OpenSession;
  // Sets the size field by which libssh knows the structure, so it comes before registering.
  // libssh keeps the pointer, which is why the structure is a member.
  ssh_callbacks_init(&server_);
  ssh_set_server_callbacks(session_, &server_);
  ssh_set_auth_methods(session_, SSH_AUTH_METHOD_NONE);
  // Whatever no callback takes gets the protocol's refusal.
  ssh_set_message_callback(session_, Refuse, this);
  // Only filled in here; OpenSession attaches them once there is a channel.
  channelCallbacks_.userdata = this;
  channelCallbacks_.channel_pty_request_function = Pty;
  channelCallbacks_.channel_shell_request_function = Shell;
  channelCallbacks_.channel_pty_window_change_function = WindowChange;
  channelCallbacks_.channel_data_function = Data;
  ssh_callbacks_init(&channelCallbacks_);
  event_ = ssh_event_new();
}

SshLink::~SshLink() {
  if (event_ != nullptr) {
    // Only an exchanged session was added to the event, and it must leave before either is freed.
    // The channel goes before the session, because ssh_free also frees the channels still in it.
    if (exchanged_) ssh_event_remove_session(event_, session_);
    ssh_event_free(event_);
  }
  if (channel_ != nullptr) ssh_channel_free(channel_);
  ssh_disconnect(session_);
  ssh_free(session_);
}

// The user name is not looked at: a viewer comes in without a password or key.
int SshLink::AuthNone(ssh_session, const char*, void*) {
  return SSH_AUTH_SUCCESS;
}

int SshLink::Service(ssh_session, const char*, void*) {
  return 0;
}

ssh_channel SshLink::OpenSession(ssh_session session, void* self) {
  auto* link = static_cast<SshLink*>(self);
  // One show a connection.
  if (link->channel_ != nullptr) return nullptr;
  link->channel_ = ssh_channel_new(session);
  ssh_set_channel_callbacks(link->channel_, &link->channelCallbacks_);
  return link->channel_;
}

int SshLink::Pty(ssh_session, ssh_channel, const char* term, int w, int h, int pw, int ph,
                 void* self) {
  auto* link = static_cast<SshLink*>(self);
  link->type_ = TerminalTypeName(term != nullptr ? term : "");
  link->size_ = ClampedSize(terminal::TerminalSize{w, h, pw, ph});
  link->pty_ = true;
  return 0;
}

int SshLink::Shell(ssh_session, ssh_channel, void* self) {
  auto* link = static_cast<SshLink*>(self);
  // A second shell request on the channel is refused.
  if (link->shell_) return -1;
  link->shell_ = true;
  return 0;
}

int SshLink::WindowChange(ssh_session, ssh_channel, int w, int h, int pw, int ph, void* self) {
  auto* link = static_cast<SshLink*>(self);
  link->size_ = ClampedSize(terminal::TerminalSize{w, h, pw, ph});
  // Several changes before the next TakeResize count as one, and the last size stands.
  link->resized_ = true;
  return 0;
}

int SshLink::Data(ssh_session, ssh_channel, void* data, uint32_t length, int, void* self) {
  auto* link = static_cast<SshLink*>(self);
  // Before the show, and after it, what comes is dropped: never stored.
  if (link->data_ != nullptr && link->shell_) link->data_->append(static_cast<char*>(data), length);
  // The whole length is reported as used even when dropped, or libssh would keep the bytes and
  // offer them again.
  return static_cast<int>(length);
}

int SshLink::Refuse(ssh_session, ssh_message message, void*) {
  ssh_message_reply_default(message);
  // Zero tells libssh that the message has been answered.
  return 0;
}

bool SshLink::Process(std::string& data) {
  if (broken_) return false;
  if (!exchanged_) {
    const int r = ssh_handle_key_exchange(session_);
    // The client's next part has not come yet; the caller tries again later.
    if (r == SSH_AGAIN) return true;
    if (r != SSH_OK) return false;
    exchanged_ = true;
    ssh_event_add_session(event_, session_);
  }
  // Set only during the poll, since the string belongs to the caller. Drain leaves it null, so
  // Data drops what comes then.
  data_ = &data;
  const int r = ssh_event_dopoll(event_, 0);
  data_ = nullptr;
  if (r == SSH_ERROR) return false;
  if ((ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0) return false;
  // A client that ends its input counts as gone, even with the connection still up.
  if (channel_ != nullptr && (ssh_channel_is_closed(channel_) || ssh_channel_is_eof(channel_)))
    return false;
  // The poll may have brought a larger window, so waiting output can go on.
  WriteSome();
  return true;
}

bool SshLink::Drain() {
  if (broken_ || !exchanged_) return false;
  if (ssh_event_dopoll(event_, 0) == SSH_ERROR) return false;
  ssh_blocking_flush(session_, 0);
  return (ssh_get_status(session_) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0;
}

bool SshLink::TakeResize() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

void SshLink::WriteSome() {
  if (channel_ == nullptr) return;
  // Each write is held to the window. With 100000 bytes waiting and a window of 32768, at most
  // 32768 go now and the rest stays for a later call.
  while (sent_ < pending_.size()) {
    const uint32_t window = ssh_channel_window_size(channel_);
    if (window == 0) break;
    const size_t n = std::min<size_t>(window, pending_.size() - sent_);
    const int written =
        ssh_channel_write(channel_, pending_.data() + sent_, static_cast<uint32_t>(n));
    if (written <= 0) break;
    sent_ += static_cast<size_t>(written);
  }
  // The sent part stays at the front of pending_ until everything is out, which saves moving the
  // rest after each write.
  if (sent_ == pending_.size()) {
    pending_.clear();
    sent_ = 0;
  }
  ssh_blocking_flush(session_, 0);
}

size_t SshLink::Send(const std::string& bytes) {
  pending_ += bytes;
  WriteSome();
  // What still waits, by which the caller can tell a slow reader.
  return Pending();
}

bool SshLink::WantsWrite() const {
  return (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) != 0 || Pending() > 0;
}

void SshLink::Close(const std::string& lastBytes) {
  if (broken_) return;
  if (channel_ != nullptr && exchanged_) {
    // Queued behind what already waits, to keep the order. The exit status, the end of data and
    // the close follow in that order, as nothing may be sent on a channel after its close.
    pending_ += lastBytes;
    WriteSome();
    ssh_channel_request_send_exit_status(channel_, 0);
    ssh_channel_send_eof(channel_);
    ssh_channel_close(channel_);
    ssh_blocking_flush(session_, 0);
  }
}

bool LoadHostKey(ssh_bind bind, const std::string& folder, std::string& error) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make the state folder: " + std::string(std::strerror(errno));
    return false;
  }
  const std::string path = folder + "/ssh_host_ed25519_key";
  ssh_key key = nullptr;
  // A key is made only when there is none, so clients meet the same host key after a restart.
  if (access(path.c_str(), F_OK) != 0) {
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK) {
      error = "cannot make a host key";
      return false;
    }
    // Made private before a byte of the key is in it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      ssh_key_free(key);
      error = "cannot write the host key: " + std::string(std::strerror(errno));
      return false;
    }
    close(fd);
    if (ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, path.c_str()) != SSH_OK) {
      ssh_key_free(key);
      // A half-written file would be found at the next start and fail to load.
      unlink(path.c_str());
      error = "cannot write the host key";
      return false;
    }
    chmod(path.c_str(), 0600);
  } else if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK) {
    error = "the host key in the state folder cannot be read";
    return false;
  }
  // On success the bind owns the key and frees it; only a refused key is freed here.
  const int r = ssh_bind_options_set(bind, SSH_BIND_OPTIONS_IMPORT_KEY, key);
  if (r != SSH_OK) {
    ssh_key_free(key);
    error = "the host key is refused";
    return false;
  }
  return true;
}

}  // namespace serve
