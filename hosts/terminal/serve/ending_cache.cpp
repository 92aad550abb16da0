/*
 * Has a child process make the ending for a band frame, gathers its bytes from a pipe as the event
 * loop reports it readable, and keeps the result. Find does not wait for a child: null means not
 * ready, and the caller asks again. making_ and frameMaking_ list the same runs, by pipe and by
 * frame, and must change together.
 */
#include "hosts/terminal/serve/ending_cache.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace serve {

EndingCache::~EndingCache() {
  for (auto& [fd, making] : making_) {
    close(fd);
    // Killed before the blocking wait, which would otherwise last as long as the child's work.
    kill(making.pid, SIGKILL);
    waitpid(making.pid, nullptr, 0);
  }
}

const Ending* EndingCache::Find(int frame) {
  if (auto found = made_.find(frame); found != made_.end()) return &found->second;
  if (frameMaking_.count(frame) != 0 || making_.size() >= MostChildren) return nullptr;
  const show::Show& show = show_;
  const Opening& opening = opening_;
  const ChildRun child = StartChild([&show, &opening, frame]() {
    Ending ending;
    std::string error;
    if (!CaptureEnding(show, opening, frame, ending, error)) return std::string();
    return ShotBytes(ending.shots, ending.endUs, 0);
  });
  if (child.pid < 0) return nullptr;
  making_[child.fd] = Making{frame, child.pid, {}};
  frameMaking_[frame] = true;
  if (watch_ != nullptr) watch_(loop_, child.fd, true);
  return nullptr;
}

bool EndingCache::Readable(int fd) {
  auto found = making_.find(fd);
  if (found == making_.end()) return false;
  Making& making = found->second;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      making.bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    break;
  }
  // Unwatched before the close, after which the system may reuse the number for another pipe.
  if (watch_ != nullptr) watch_(loop_, fd, false);
  close(fd);
  waitpid(making.pid, nullptr, 0);
  Ending ending;
  uint64_t unused = 0;
  if (!ShotsFromBytes(making.bytes, ending.shots, ending.endUs, unused)) {
    // A run that failed ends the show where the key came: the band's frame, then the end.
    std::fprintf(stderr, "glowbug-serve: the ending after band frame %d could not be made\n",
                 making.frame);
    // Frame 10 takes the shot at bandStartUs + 280000.
    ending.shots = {
        ShotAt(opening_.shots, opening_.bandStartUs + static_cast<uint64_t>(making.frame) * 28000)};
    ending.endUs = 0;
  }
  // A fallback is kept too, so a failed frame is not tried again.
  made_[making.frame] = std::move(ending);
  frameMaking_.erase(making.frame);
  making_.erase(found);
  return true;
}

}  // namespace serve
