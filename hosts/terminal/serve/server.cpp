/*
 * Runs the service on one thread: an epoll set wakes it for listeners, connections, signals and
 * the children making endings, and a heap of timers says when each viewer is next due. Received
 * bytes pass through the telnet or SSH link to the viewer, whose output is gathered in an Outgoing
 * and delivered to a socket queue or through libssh. Finish logs an ending and lets the last bytes
 * go, Close gives up the descriptor. While the loop runs, a closed connection is freed only at the
 * end of a turn, so references held further up the calls stay good.
 */
#include "hosts/terminal/serve/server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "hosts/terminal/serve/ending_cache.h"
#include "hosts/terminal/serve/frame_track.h"
#include "hosts/terminal/serve/lateness.h"
#include "hosts/terminal/serve/ssh_link.h"
#include "hosts/terminal/serve/telnet_link.h"
#include "hosts/terminal/serve/viewer.h"
#include "hosts/terminal/serve/wire_queue.h"

namespace serve {

namespace {

// Ids in epoll's data below this one are the loop's own descriptors.
constexpr uint64_t FirstConnection = 16;
// Connection ids count up from 16 and child descriptors sit on top of 1 << 40, so the number alone
// tells Run what woke it: 3 is the SSH listener, ChildBase + 9 the child read through descriptor
// 9.
constexpr uint64_t SignalsId = 1, TelnetListenerId = 2, SshListenerId = 3, ChildBase = 1ull << 40;
// A connection whose show is over gets this long to take the last bytes.
constexpr uint64_t LingerUs = 5000000;

uint64_t NowUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Returns the name with its port for the log, and sets address without it, the key the per-address
// count goes by. What is not IPv4 is read as IPv6.
std::string PeerName(const sockaddr_storage& a, std::string& address) {
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
    port = ntohs(v4->sin_port);
    address = host;
    return address + ":" + std::to_string(port);
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
  inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
  port = ntohs(v6->sin6_port);
  address = host;
  return "[" + address + "]:" + std::to_string(port);
}

// Returns a listening descriptor, or -1 with nothing left open. shown gets the address as bound,
// which for port 0 carries the port the kernel picked.
int Listen(const std::string& text, std::string& shown) {
  std::string host, port;
  if (!SplitAddress(text, host, port)) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Without this [::] could claim the IPv4 port as well and clash with a listener there.
    if (found->ai_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 1024) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd >= 0) {
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    std::string unused;
    shown = PeerName(bound, unused);
  }
  return fd;
}

// One viewer's connection from accept to erase. It lives on the heap and is not moved, so
// references to it stay good while the map grows; fd is -1 once Close has run, although the object
// may still be in the map.
struct Connection {
  Connection(const Opening& opening, EndingSource& endings, FrameTracks& tracks,
             pc::Machine& display)
      : viewer(opening, endings, tracks, display) {}
  uint64_t id = 0;
  int fd = -1;
  std::string address, peer;
  uint64_t acceptedUs = 0;
  TelnetLink telnet;
  std::unique_ptr<SshLink> ssh;  // an SSH connection's; telnet's otherwise
  const char* protocol() const { return ssh ? "ssh" : "telnet"; }
  Viewer viewer;
  WireQueue wire;  // telnet's bytes for the socket
  uint64_t dueUs = UINT64_MAX;
  bool writing = false;  // EPOLLOUT asked for
  bool closing = false;  // the show is over; the last bytes are going out
  uint64_t closeByUs = 0;
};

class Loop {
 public:
  Loop(const ServeSetup& setup, const show::Show& show, const Opening& opening)
      : setup_(setup),
        opening_(opening),
        endings_(show, opening),
        display_(show::ShowConfig(show)),
        tracks_(opening, display_) {
    // WatchChild uses epoll_, which is -1 until Run opens it, so no ending's child may be started
    // before then.
    endings_.SetWatch(&Loop::WatchChild, this);
  }

  int Run();

 private:
  static void WatchChild(void* self, int fd, bool add) {
    auto* loop = static_cast<Loop*>(self);
    if (add) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.u64 = ChildBase + static_cast<uint64_t>(fd);
      epoll_ctl(loop->epoll_, EPOLL_CTL_ADD, fd, &e);
    } else {
      epoll_ctl(loop->epoll_, EPOLL_CTL_DEL, fd, nullptr);
    }
  }
  void Accept(int listener, bool ssh);
  void SetInterest(Connection& c, bool write);
  bool Listening(const std::string& address, int& fd, uint64_t id, const char* what);
  // A socket passed by the service manager, listened on already.
  void Adopt(int passed, int& fd, uint64_t id, const char* what);
  void Readable(Connection& c);
  void Writable(Connection& c);
  void Due(Connection& c, uint64_t now);
  void Advance(Connection& c, uint64_t now, Outgoing& terminalBytes);
  void Deliver(Connection& c, Outgoing& terminalBytes);
  void Queue(Connection& c, const Outgoing& terminalBytes);
  // libtelnet's bytes for the connection (its answers, the IACs doubled) into its queue.
  void Protocol(Connection& c);
  void Flush(Connection& c);
  void Schedule(Connection& c, uint64_t due);
  void Finish(Connection& c, Ended why);
  void Close(Connection& c);
  void StopAll();

  const ServeSetup& setup_;
  const Opening& opening_;
  EndingCache endings_;
  pc::Machine display_;
  FrameTracks tracks_;
  // Scratch: libtelnet's bytes for a connection, a turn's bytes for an SSH channel.
  std::string protocol_, channel_;
  int epoll_ = -1;
  int telnetListener_ = -1, sshListener_ = -1;
  ssh_bind bind_ = nullptr;
  uint64_t nextId_ = FirstConnection;
  // Declared after tracks_ and so destroyed before it: a connection's queue may still point to a
  // track's bytes.
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
  std::map<std::string, int> perAddress_;
  using Timer = std::pair<uint64_t, uint64_t>;  // due, connection
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::vector<uint64_t> gone_;
  Lateness lateness_;
};

// A heap cannot drop an entry from its middle, so an earlier one is left in place and dueUs alone
// decides: moved from 5000 to 3000, a connection has both entries, and only the one equal to dueUs
// is acted on. UINT64_MAX means no timer.
void Loop::Schedule(Connection& c, uint64_t due) {
  c.dueUs = due;
  if (due != UINT64_MAX) timers_.push({due, c.id});
}

// Takes waiting connections until accept4 fails, as it does on these non-blocking listeners when
// none is left.
void Loop::Accept(int listener, bool ssh) {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    std::string address;
    const std::string name = PeerName(peer, address);
    if (static_cast<int>(connections_.size()) >= setup_.limits.viewers ||
        perAddress_[address] >= setup_.limits.perAddress) {
      // One line, whatever the client is: the socket's buffer takes it at once.
      const char busy[] = "busy\r\n";
      (void)!send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      // Looking an address up with [] adds it at 0; it is taken out again so that refused clients
      // do not fill the map.
      if (perAddress_[address] == 0) perAddress_.erase(address);
      std::fprintf(stderr, "glowbug-serve: %s %s - 0.0 s busy\n", name.c_str(),
                   ssh ? "ssh" : "telnet");
      continue;
    }
    // The kernel's buffer no larger than the queue's bound, or the bound would mean little.
    const int buffer = static_cast<int>(
        std::min(static_cast<size_t>(setup_.limits.socketBuffer), setup_.limits.queuedBytes));
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    auto c = std::make_unique<Connection>(opening_, endings_, tracks_, display_);
    c->id = nextId_++;
    c->fd = fd;
    c->address = address;
    c->peer = name;
    c->acceptedUs = NowUs();
    ++perAddress_[address];
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = c->id;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    Connection& ref = *c;
    if (ssh) {
      c->ssh = std::make_unique<SshLink>(bind_, fd);
      connections_[c->id] = std::move(c);
      // A client that has not asked for its shell by then is let go.
      Schedule(ref, ref.acceptedUs + setup_.limits.handshakeUs);
      continue;
    }
    // What Open leaves in protocol_ is queued at once, but sent only when the connection is in the
    // map, as Flush may already find the peer gone and close it.
    c->telnet.Open(protocol_);
    Protocol(*c);
    connections_[c->id] = std::move(c);
    Flush(ref);
    Schedule(ref, ref.acceptedUs + setup_.limits.toldUs);
  }
}

// Starts the viewer once its terminal is known, or for telnet once toldUs has passed without an
// answer, then lets Tick draw and name the next moment. An SSH client that is not ready by its
// deadline is stopped with Timeout instead. A telnet viewer not yet started needs no new timer
// here, since the one set by Accept still stands.
void Loop::Advance(Connection& c, uint64_t now, Outgoing& terminalBytes) {
  if (c.ssh) {
    if (!c.viewer.started() && c.ssh->Ready()) {
      c.ssh->TakeResize();
      c.viewer.Start(now, c.ssh->terminalType(), c.ssh->size(), terminalBytes);
    }
    if (!c.viewer.started()) {
      if (now >= c.acceptedUs + setup_.limits.handshakeUs)
        c.viewer.Stop(Ended::Timeout, terminalBytes);
      else
        Schedule(c, c.acceptedUs + setup_.limits.handshakeUs);
      return;
    }
  } else if (!c.viewer.started() &&
             (c.telnet.Told() || now >= c.acceptedUs + setup_.limits.toldUs)) {
    c.telnet.TakeResize();
    c.viewer.Start(now, c.telnet.terminalType(), c.telnet.size(), terminalBytes);
  }
  if (!c.viewer.started()) return;
  Schedule(c, c.viewer.Tick(now, terminalBytes));
}

// Takes in one turn's input, bounded by readPerTurn so that a flood from one client cannot hold up
// the others. Resizes and keys go to the viewer before Advance, so what is drawn in this turn
// already knows of them.
void Loop::Readable(Connection& c) {
  if (c.ssh) {
    std::string data;
    Outgoing terminalBytes;
    const uint64_t now = NowUs();
    if (!c.ssh->Process(data)) {
      Finish(c, c.viewer.started() ? Ended::Left : Ended::Refused);
      return;
    }
    if (c.ssh->TakeResize() && c.viewer.started()) c.viewer.Resize(c.ssh->size(), terminalBytes);
    if (data.size() > setup_.limits.readPerTurn) data.resize(setup_.limits.readPerTurn);
    if (!data.empty())
      c.viewer.Input(reinterpret_cast<const uint8_t*>(data.data()), data.size(), now,
                     terminalBytes);
    Advance(c, now, terminalBytes);
    Deliver(c, terminalBytes);
    if (c.fd >= 0 && c.viewer.ended() != Ended::Running) Finish(c, c.viewer.ended());
    return;
  }
  uint8_t buffer[16384];
  size_t taken = 0;
  std::string data;
  Outgoing terminalBytes;
  const uint64_t now = NowUs();
  while (taken < setup_.limits.readPerTurn) {
    const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      Finish(c, Ended::Left);
      return;
    }
    // Nothing more for now, or an interrupted call: epoll is level-triggered here and reports what
    // is left again.
    if (n < 0) break;
    taken += static_cast<size_t>(n);
    data.clear();
    const bool kept = c.telnet.Receive(buffer, static_cast<size_t>(n), data, protocol_);
    Protocol(c);
    if (!kept) {
      // For telnet Finish does not ask the viewer for its ending bytes, so they are made and
      // queued before it.
      c.viewer.Stop(Ended::Fault, terminalBytes);
      Deliver(c, terminalBytes);
      Finish(c, Ended::Fault);
      return;
    }
    if (c.telnet.TakeResize() && c.viewer.started())
      c.viewer.Resize(c.telnet.size(), terminalBytes);
    // What the viewer types is read and dropped once its session has seen it: a key ends the
    // band, the rest is nothing to keep.
    if (!data.empty())
      c.viewer.Input(reinterpret_cast<const uint8_t*>(data.data()), data.size(), now,
                     terminalBytes);
  }
  Advance(c, now, terminalBytes);
  Deliver(c, terminalBytes);
  if (c.viewer.ended() != Ended::Running) Finish(c, c.viewer.ended());
}

// A timer of a closing connection is its linger running out, so it is closed whatever still waits;
// otherwise the viewer is due.
void Loop::Due(Connection& c, uint64_t now) {
  if (c.closing) {
    Close(c);
    return;
  }
  Outgoing terminalBytes;
  Advance(c, now, terminalBytes);
  Deliver(c, terminalBytes);
  if (c.viewer.ended() != Ended::Running) Finish(c, c.viewer.ended());
}

// protocol_ is shared by all connections, so it has to be emptied into this one's queue before
// another's bytes are put there.
void Loop::Protocol(Connection& c) {
  c.wire.Add(protocol_);
  protocol_.clear();
}

// Keeps the pieces in order: own bytes are moved to the queue piece by piece, since a shared frame
// after them goes there directly and would otherwise overtake them.
void Loop::Queue(Connection& c, const Outgoing& terminalBytes) {
  terminalBytes.ForEach([&](const SharedBytes* shared, const std::string& own) {
    // A shared frame goes as it is, without a copy; the viewer's own bytes through libtelnet.
    if (shared != nullptr) {
      c.wire.Share(shared->ForTelnet());
      return;
    }
    c.telnet.Send(own, protocol_);
    Protocol(c);
  });
}

void Loop::Deliver(Connection& c, Outgoing& terminalBytes) {
  if (c.fd < 0) return;
  if (!c.ssh) {
    Queue(c, terminalBytes);
    Flush(c);
    return;
  }
  if (c.closing) return;
  // libssh encrypts each channel's bytes for its own session: one write a turn.
  channel_.clear();
  terminalBytes.ForEach([this](const SharedBytes* shared, const std::string& own) {
    channel_ += shared != nullptr ? shared->raw : own;
  });
  if (c.ssh->Send(channel_) > setup_.limits.queuedBytes) {
    // A reader this slow is dropped: what waits for it stays bounded.
    Finish(c, Ended::Slow);
    return;
  }
  SetInterest(c, c.ssh->WantsWrite());
}

// EPOLLOUT is asked for only while bytes wait: a socket with room is always writable, and the loop
// would spin. EPOLLIN stays on, even when closing, so that the peer's own close is noticed.
void Loop::SetInterest(Connection& c, bool write) {
  if (write == c.writing || c.fd < 0) return;
  c.writing = write;
  epoll_event e{};
  e.events = EPOLLIN | (write ? EPOLLOUT : 0u);
  e.data.u64 = c.id;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &e);
}

// Pushes out what waits, and closes a finished telnet connection as soon as its queue is empty. It
// may therefore close c, so a caller must not take fd to be open afterwards.
void Loop::Flush(Connection& c) {
  if (c.fd < 0) return;
  if (c.ssh) {
    std::string none;
    if (c.closing ? !c.ssh->Drain() : !c.ssh->Process(none)) {
      if (!c.closing) Finish(c, Ended::Left);
      Close(c);
      return;
    }
    SetInterest(c, c.ssh->WantsWrite());
    return;
  }
  if (c.wire.SendTo(c.fd) == WireQueue::Sent::Gone) {
    // The peer is gone: nothing more is written.
    if (!c.closing) Finish(c, Ended::Left);
    return;
  }
  // Looked at after the send, so only what the socket would not take counts against the bound.
  const bool pending = !c.wire.empty();
  if (pending && c.wire.Waiting() > setup_.limits.queuedBytes) {
    // A reader this slow is dropped: what waits for it stays bounded.
    c.wire.clear();
    // The viewer is stopped, but its ending bytes are dropped: a peer that does not read would not
    // take them.
    Outgoing unsent;
    c.viewer.Stop(Ended::Slow, unsent);
    Finish(c, Ended::Slow);
    Close(c);
    return;
  }
  if (pending != c.writing) {
    c.writing = pending;
    epoll_event e{};
    e.events = EPOLLIN | (pending ? EPOLLOUT : 0u);
    e.data.u64 = c.id;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &e);
  }
  if (c.closing && !pending) Close(c);
}

void Loop::Writable(Connection& c) {
  Flush(c);
}

// Ends a connection once: closing is set before anything else, so a call that comes back here
// through Flush or a later check neither logs nor stops it again. Peers that left or read too
// slowly are closed at once, as is an SSH client whose show had not started; others get up to
// LingerUs to take the last bytes.
void Loop::Finish(Connection& c, Ended why) {
  if (c.closing) return;
  c.closing = true;
  const double seconds = static_cast<double>(NowUs() - c.acceptedUs) / 1e6;
  // The show's choice and how it ended; never what was typed.
  std::fprintf(stderr, "glowbug-serve: %s %s %s %.1f s %s\n", c.peer.c_str(), c.protocol(),
               c.viewer.output().c_str(), seconds, EndedName(why));
  if (c.ssh) {
    Outgoing stop;
    c.viewer.Stop(why, stop);
    std::string last;
    stop.ForEach([&last](const SharedBytes* shared, const std::string& own) {
      last += shared != nullptr ? shared->raw : own;
    });
    if (why != Ended::Left && why != Ended::Slow) c.ssh->Close(last);
    // No channel yet, or no one reading it: nothing to wait for.
    if (why == Ended::Left || why == Ended::Slow || !c.viewer.started()) {
      Close(c);
      return;
    }
    // The client closes once it has the channel's close; until then libssh sends the rest.
    SetInterest(c, c.ssh->WantsWrite());
    Schedule(c, NowUs() + LingerUs);
    return;
  }
  if (why == Ended::Left || why == Ended::Slow) {
    Close(c);
    return;
  }
  Schedule(c, NowUs() + LingerUs);
  Flush(c);
}

// May be called more than once: the first call sets fd to -1 and later ones return, which keeps
// the per-address count right. The object stays in the map and its id goes to gone_, since callers
// up the stack still use c.
void Loop::Close(Connection& c) {
  if (c.fd < 0) return;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  // An SSH session closes its own socket.
  if (c.ssh)
    c.ssh.reset();
  else
    close(c.fd);
  c.fd = -1;
  if (--perAddress_[c.address] <= 0) perAddress_.erase(c.address);
  gone_.push_back(c.id);
}

// Close only notes ids in gone_, so the map is not changed under this walk and can be cleared
// whole afterwards.
void Loop::StopAll() {
  for (auto& [id, c] : connections_) {
    if (c->fd < 0) continue;
    if (c->ssh) {
      if (!c->closing) Finish(*c, Ended::Stopped);
      Close(*c);
      continue;
    }
    Outgoing terminalBytes;
    c->viewer.Stop(Ended::Stopped, terminalBytes);
    Queue(*c, terminalBytes);
    // One try: a viewer that does not take the bytes now has its connection closed anyway.
    c->wire.SendTo(c->fd);
    c->wire.clear();
    if (!c->closing) Finish(*c, Ended::Stopped);
    Close(*c);
  }
  connections_.clear();
}

// An empty address means the protocol is not served: that is success, with fd left at -1.
bool Loop::Listening(const std::string& address, int& fd, uint64_t id, const char* what) {
  if (address.empty()) return true;
  std::string shown;
  fd = Listen(address, shown);
  if (fd < 0) {
    std::fprintf(stderr, "glowbug-serve: cannot listen on %s: %s\n", address.c_str(),
                 std::strerror(errno));
    return false;
  }
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = id;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
  std::fprintf(stderr, "glowbug-serve: %s on %s\n", what, shown.c_str());
  return true;
}

void Loop::Adopt(int passed, int& fd, uint64_t id, const char* what) {
  if (passed < 0) return;
  fd = passed;
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = id;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  std::string unused;
  std::fprintf(stderr, "glowbug-serve: %s on %s (a passed socket)\n", what,
               PeerName(bound, unused).c_str());
}

int Loop::Run() {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  if (setup_.reportLateness) sigaddset(&mask, SIGUSR1);
  // Blocked before signalfd takes them over, or their default action would end the process at once
  // with no terminal put back.
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  // A write to a socket whose peer has gone then fails with EPIPE instead of ending the process
  // for every viewer.
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = SignalsId;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, signals, &e);
  // One passed socket is enough to set aside both configured addresses. The SSH key is loaded
  // ahead of the listeners, so no client is accepted before the bind has one.
  const bool passed = setup_.telnetSocket >= 0 || setup_.sshSocket >= 0;
  if (passed ? setup_.sshSocket >= 0 : !setup_.ssh.empty()) {
    bind_ = ssh_bind_new();
    std::string why;
    if (!LoadHostKey(bind_, setup_.state, why)) {
      std::fprintf(stderr, "glowbug-serve: %s\n", why.c_str());
      return 1;
    }
  }
  if (passed) {
    Adopt(setup_.telnetSocket, telnetListener_, TelnetListenerId, "telnet");
    Adopt(setup_.sshSocket, sshListener_, SshListenerId, "ssh");
  } else if (!Listening(setup_.telnet, telnetListener_, TelnetListenerId, "telnet") ||
             !Listening(setup_.ssh, sshListener_, SshListenerId, "ssh")) {
    return 1;
  }
  std::vector<epoll_event> events(256);
  for (;;) {
    uint64_t now = NowUs();
    // To the microsecond: epoll_wait's milliseconds would make every frame up to 1 ms late.
    timespec timeout{};
    timespec* wait = nullptr;
    // Drops outdated entries from the top so that the wait is measured to a timer that still
    // counts. With none left wait stays null and the loop sleeps until a descriptor is ready.
    while (!timers_.empty()) {
      const auto [due, id] = timers_.top();
      auto found = connections_.find(id);
      if (found == connections_.end() || found->second->dueUs != due) {
        timers_.pop();
        continue;
      }
      // A moment already past gives 0, as the unsigned difference would wrap. 1500250 us becomes 1
      // s and 500250000 ns.
      const uint64_t in = due <= now ? 0 : due - now;
      timeout.tv_sec = static_cast<time_t>(in / 1000000);
      timeout.tv_nsec = static_cast<long>(in % 1000000) * 1000;
      wait = &timeout;
      break;
    }
    const int n =
        epoll_pwait2(epoll_, events.data(), static_cast<int>(events.size()), wait, nullptr);
    for (int i = 0; i < n; ++i) {
      const uint64_t id = events[static_cast<size_t>(i)].data.u64;
      const uint32_t what = events[static_cast<size_t>(i)].events;
      if (id == SignalsId) {
        signalfd_siginfo info{};
        if (read(signals, &info, sizeof info) != sizeof info) continue;
        if (info.ssi_signo == SIGUSR1) {
          // A measurement's window: the frames so far, then a count from nothing.
          std::fprintf(stderr, "glowbug-serve: %s\n", lateness_.Report().c_str());
          lateness_ = Lateness{};
          continue;
        }
        StopAll();
        if (telnetListener_ >= 0) close(telnetListener_);
        if (sshListener_ >= 0) close(sshListener_);
        if (bind_ != nullptr) ssh_bind_free(bind_);
        if (setup_.reportLateness)
          std::fprintf(stderr, "glowbug-serve: %s\n", lateness_.Report().c_str());
        std::fputs("glowbug-serve: stopped\n", stderr);
        return 0;
      }
      if (id == TelnetListenerId || id == SshListenerId) {
        Accept(id == SshListenerId ? sshListener_ : telnetListener_, id == SshListenerId);
        continue;
      }
      if (id >= ChildBase) {
        endings_.Readable(static_cast<int>(id - ChildBase));
        continue;
      }
      auto found = connections_.find(id);
      if (found == connections_.end() || found->second->fd < 0) continue;
      Connection& c = *found->second;
      // Writing can close the connection, hence the second look at fd before reading.
      if ((what & EPOLLOUT) != 0) Writable(c);
      if (c.fd >= 0 && (what & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) {
        if (c.closing && c.ssh) {
          std::string dropped;
          if (!c.ssh->Drain()) Close(c);
        } else if (c.closing) {
          // The show is over: what still comes is dropped until the close.
          char drop[4096];
          if (recv(c.fd, drop, sizeof drop, 0) <= 0) Close(c);
        } else {
          Readable(c);
        }
      }
    }
    // Read again, since handling the events took time and more timers may have come due. It then
    // stays fixed, so a viewer rescheduled past it waits for the next turn.
    now = NowUs();
    while (!timers_.empty() && timers_.top().first <= now) {
      const auto [due, id] = timers_.top();
      timers_.pop();
      auto found = connections_.find(id);
      if (found == connections_.end() || found->second->dueUs != due || found->second->fd < 0)
        continue;
      // Cleared first: a second entry with the same moment, as Advance makes when it sets the
      // handshake deadline again, then no longer matches.
      found->second->dueUs = UINT64_MAX;
      // Counted before the frame is drawn, so drawing time is not in it, and only while the viewer
      // is playing, which keeps other timers out of the figures.
      if (found->second->viewer.playing()) lateness_.Add(now - due);
      Due(*found->second, now);
    }
    for (const uint64_t id : gone_) connections_.erase(id);
    gone_.clear();
  }
}

}  // namespace

// Splits at the last colon, so [::1]:2323 gives ::1 and 2323, while ::1:2323 without brackets is
// refused because its host still holds a colon. An empty host or port is refused too; whether the
// host is a real address is left to Listen.
bool SplitAddress(const std::string& text, std::string& host, std::string& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  else if (host.find(':') != std::string::npos)
    return false;
  if (host.empty()) return false;
  for (const char c : port)
    if (c < '0' || c > '9') return false;
  // The length is tested first, so stoi gets at most five digits and cannot overflow: 99999 is
  // read and refused, 0 passes.
  return port.size() <= 5 && std::stoi(port) <= 65535;
}

int Serve(const ServeSetup& setup, const show::Show& show, const Opening& opening) {
  Loop loop(setup, show, opening);
  return loop.Run();
}

}  // namespace serve
