#include "common/files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "common/files/shown_name.h"

namespace files {
namespace {

// POSIX's limit on symbolic links followed in one name (SYMLOOP_MAX is at least 8; Linux
// follows 40).
constexpr int MostLinks = 40;
// ".NAME.XXXXXX" must fit where NAME fitted.
constexpr size_t TemporaryExtra = 8;

// Every signal whose default action ends the process, as the terminal host takes them: the
// ones a user or a pipeline sends, the faults (std::terminate's SIGABRT among them) and the
// real-time ones. SIGKILL and SIGSTOP nobody can catch.
const int FixedSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,   SIGUSR2,
                            SIGPIPE, SIGALRM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                            SIGIO,   SIGPWR,  SIGSTKFLT, SIGSEGV, SIGBUS,    SIGFPE,
                            SIGILL,  SIGABRT, SIGSYS,    SIGTRAP};
constexpr int FixedCount = sizeof FixedSignals / sizeof FixedSignals[0];
// Linux has 33 real-time signals at most.
constexpr int MostSignals = FixedCount + 33;
int RemovalSignals[MostSignals];
int SignalCount = 0;

void ListRemovalSignals() {
  if (SignalCount != 0) return;
  for (const int s : FixedSignals) RemovalSignals[SignalCount++] = s;
  for (int s = SIGRTMIN; s <= SIGRTMAX && SignalCount < MostSignals; ++s)
    RemovalSignals[SignalCount++] = s;
}

// The temporary files that exist now, for the signal handler: a few fixed slots, since a
// handler may not allocate.
constexpr int Slots = 4;
char SlotPath[Slots][PATH_MAX];
volatile sig_atomic_t SlotUsed[Slots];
struct sigaction Previous[MostSignals];
bool Installed[MostSignals];
int SlotsTaken = 0;

void RemoveAndEnd(int signal) {
  for (int i = 0; i < Slots; ++i)
    if (SlotUsed[i]) unlink(SlotPath[i]);
  // SA_RESETHAND put the default action back; the signal, blocked while this runs, ends the
  // process with its own status as soon as the handler returns.
  raise(signal);
}

sigset_t RemovalSet() {
  ListRemovalSignals();
  sigset_t set;
  sigemptyset(&set);
  for (int s = 0; s < SignalCount; ++s) sigaddset(&set, RemovalSignals[s]);
  return set;
}

// The signals stay blocked while a slot and the file it names change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = RemovalSet();
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

int TakeSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < Slots; ++i) {
    if (SlotUsed[i]) continue;
    std::memcpy(SlotPath[i], path.c_str(), path.size() + 1);
    SlotUsed[i] = 1;
    if (SlotsTaken++ == 0) {
      for (int s = 0; s < SignalCount; ++s) {
        struct sigaction current {};
        sigaction(RemovalSignals[s], nullptr, &current);
        // A signal the caller ignores or handles stays as it is.
        Installed[s] = current.sa_handler == SIG_DFL && (current.sa_flags & SA_SIGINFO) == 0;
        if (!Installed[s]) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(RemovalSignals[s], &action, &Previous[s]);
      }
    }
    return i;
  }
  return -1;
}

void FreeSlot(int slot) {
  if (slot < 0) return;
  SlotUsed[slot] = 0;
  if (--SlotsTaken == 0) {
    for (int s = 0; s < SignalCount; ++s)
      if (Installed[s]) sigaction(RemovalSignals[s], &Previous[s], nullptr);
  }
}

// A fresh name for a temporary file: `stem` and six letters no other process is likely to pick.
std::string TemporaryName(const std::string& stem) {
  static unsigned counter = 0;
  constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr unsigned LetterCount = sizeof Letters - 1;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                            (static_cast<unsigned long long>(getpid()) << 32) ^
                            (static_cast<unsigned long long>(++counter) * 0x9E3779B97F4A7C15ull);
  seed ^= seed >> 33;
  seed *= 0xFF51AFD7ED558CCDull;
  seed ^= seed >> 33;
  std::string name = stem;
  for (int i = 0; i < 6; ++i, seed /= LetterCount) name += Letters[seed % LetterCount];
  return name;
}

// The temporary file, opened with 0666 under a name of its own, gets the mode of a new file
// from whatever creates it: the kernel, or node in the page's build. Neither mkstemp (0600)
// nor a mode worked out from umask() will do there: emscripten's C library keeps a umask of
// its own, 0777 from the start whatever node's is, which made glowbug-embed's output 0000.
int CreateTemporary(const std::string& stem, std::string& created) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(stem);
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      created = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A file with no name at all in `folder` (O_TMPFILE), where the file system makes one: a
// process killed by anything, SIGKILL too, leaves nothing behind. -1 where it cannot (an
// older kernel, a file system without it, no /proc to link it into place through).
int CreateNameless(const std::string& folder) {
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The nameless file given a temporary name beside its target, to be renamed over it.
bool LinkNameless(int fd, const std::string& stem, std::string& created) {
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(stem);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      created = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

OutputFile::~OutputFile() {
  Abandon();
}

void OutputFile::Fail(int error) {
  if (reason_.empty()) reason_ = std::strerror(error != 0 ? error : EIO);
}

void OutputFile::Refuse(const std::string& reason) {
  if (reason_.empty()) reason_ = reason;
}

std::string OutputFile::Reason() const {
  return reason_.empty() ? std::strerror(EIO) : reason_;
}

std::string OutputFile::Error() const {
  return (toStandardOutput_ ? std::string("standard output") : ShownName(path_)) + ": " + Reason();
}

bool OutputFile::Open(const std::string& path) {
  Abandon();
  path_ = path;
  reason_.clear();
  position_ = 0;
  held_.clear();
  toStandardOutput_ = path == "-";
  if (toStandardOutput_) {
    if (isatty(STDOUT_FILENO) == 1) {
      Refuse("a terminal; the file's bytes go to a file or a pipe");
      return false;
    }
    return true;
  }
  if (path.empty() || path.back() == '/') {
    Fail(path.empty() ? ENOENT : EISDIR);
    return false;
  }

  // Follow the links, so that the link stays and the file it leads to is replaced.
  target_ = path;
  struct stat st {};
  bool exists = false;
  for (int hops = 0;; ++hops) {
    if (lstat(target_.c_str(), &st) != 0) {
      // A missing file is made; a missing or wrong folder is reported when the temporary
      // file cannot be made there. A name too long is the user's own.
      if (errno == ENAMETOOLONG || errno == ELOOP) {
        Fail(errno);
        return false;
      }
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      break;
    }
    if (hops == MostLinks) {
      Fail(ELOOP);
      return false;
    }
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = readlink(target_.c_str(), link.data(), PATH_MAX);
    if (length < 0) {
      Fail(errno);
      return false;
    }
    const std::string to(link.data(), static_cast<size_t>(length));
    target_ = to.front() == '/' ? to : FolderOf(target_) + to;
  }
  // A new file's mode is left to the system, which applies its umask as it creates the
  // file; an existing file's mode is carried over.
  bool keepMode = false;
  mode_t mode = 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) {
      Fail(EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      Refuse("not a regular file; only a regular file is replaced");
      return false;
    }
    // Root may write anything; a file without any write permission is still left alone.
    if ((st.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0) {
      Refuse("the file is read-only; it is left as it is");
      return false;
    }
    // Set-user-ID and set-group-ID bits are not carried over to new contents.
    mode = st.st_mode & 0777;
    keepMode = true;
  }

  const std::string folder = FolderOf(target_);
  std::string name = target_.substr(folder.size());
  if (name.size() + TemporaryExtra > NAME_MAX) name.resize(NAME_MAX - TemporaryExtra);
  const std::string stem = folder + "." + name + ".";
  stem_ = stem;
  int fd = CreateNameless(folder);
  nameless_ = fd >= 0;
  if (!nameless_) {
    const SignalsHeld held;
    fd = CreateTemporary(stem, temp_);
    if (fd < 0) {
      Fail(errno);
      return false;
    }
    slot_ = TakeSlot(temp_);
  }
  if (keepMode) fchmod(fd, mode);
  // Read and written: a video muxer reads back what it moves to put its index in front.
  file_ = fdopen(fd, "w+b");
  if (file_ == nullptr) {
    Fail(errno);
    close(fd);
    Abandon();
    return false;
  }
  return true;
}

void OutputFile::Write(const void* data, size_t size) {
  if (toStandardOutput_ && !Failed()) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    held_.insert(held_.end(), bytes, bytes + size);
    position_ += size;
    return;
  }
  if (file_ == nullptr || Failed() || size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) Fail(errno);
  position_ += size;
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (toStandardOutput_ && !Failed()) {
    if (offset > held_.size()) {
      Fail(EINVAL);
      return;
    }
    if (offset + size > held_.size()) held_.resize(offset + size);
    std::memcpy(held_.data() + offset, data, size);
    position_ = held_.size();
    return;
  }
  if (file_ == nullptr || Failed()) return;
  if (offset > position_) {
    Fail(EINVAL);
    return;
  }
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    Fail(errno);
    return;
  }
  if (std::fwrite(data, 1, size, file_) != size) Fail(errno);
  if (offset + size > position_) position_ = offset + size;
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_END) != 0) Fail(errno);
}

size_t OutputFile::ReadAt(uint64_t offset, void* data, size_t size) {
  if (Failed() || offset >= position_) return 0;
  if (size > position_ - offset) size = static_cast<size_t>(position_ - offset);
  if (toStandardOutput_) {
    std::memcpy(data, held_.data() + offset, size);
    return size;
  }
  if (file_ == nullptr) return 0;
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    Fail(errno);
    return 0;
  }
  const size_t got = std::fread(data, 1, size, file_);
  if (got != size) Fail(std::ferror(file_) ? errno : EIO);
  if (std::fseek(file_, 0, SEEK_END) != 0) Fail(errno);
  return got;
}

bool OutputFile::Commit() {
  if (toStandardOutput_) {
    // Past the C library's buffer (flushed first, to keep the order), so that a failure is
    // told once, here, and not again by the check of standard output at exit.
    if (!Failed() && std::fflush(stdout) != 0) Fail(errno);
    for (size_t done = 0; !Failed() && done < held_.size();) {
      const ssize_t wrote = write(STDOUT_FILENO, held_.data() + done, held_.size() - done);
      if (wrote < 0 && errno != EINTR) Fail(errno);
      if (wrote > 0) done += static_cast<size_t>(wrote);
    }
    held_.clear();
    return !Failed();
  }
  if (file_ == nullptr) {
    Fail(EBADF);
    return false;
  }
  if (!Failed() && std::fflush(file_) != 0) Fail(errno);
  if (!Failed() && fsync(fileno(file_)) != 0 && errno != EINVAL) Fail(errno);
  // The nameless file gets its temporary name only now, and keeps it only until the rename,
  // with the signals held between the two.
  const SignalsHeld linking;
  if (!Failed() && nameless_) {
    if (LinkNameless(fileno(file_), stem_, temp_))
      slot_ = TakeSlot(temp_);
    else
      Fail(errno);
  }
  if (std::fclose(file_) != 0) Fail(errno);
  file_ = nullptr;
  if (!Failed()) {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
      Fail(errno);
    } else {
      temp_.clear();
      FreeSlot(slot_);
      slot_ = -1;
    }
  }
  if (Failed()) {
    Abandon();
    return false;
  }
  return true;
}

void OutputFile::Abandon() {
  held_.clear();
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    const SignalsHeld held;
    unlink(temp_.c_str());
    temp_.clear();
    FreeSlot(slot_);
    slot_ = -1;
  }
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string OutputIsInput(const std::string& output, const std::string& input) {
  return "-o '" + ShownName(output) + "' is the input '" + ShownName(input) +
         "': it would be replaced";
}

}  // namespace files
