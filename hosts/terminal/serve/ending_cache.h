// The endings of the show, one for each band frame a key came in, each made the first time a
// viewer needs it by a child process of its own (a few at once), and kept.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "common/show/show.h"
#include "hosts/terminal/serve/viewer.h"

namespace serve {

class EndingCache : public EndingSource {
 public:
  // The most endings made at once; the rest wait for a free place.
  static constexpr int MostChildren = 4;

  EndingCache(const show::Show& show, const Opening& opening) : show_(show), opening_(opening) {}
  ~EndingCache() override;

  const Ending* Find(int frame) override;

  // The children's pipes, for the event loop; a child's pipe became readable (or closed).
  using Watch = void (*)(void* loop, int fd, bool add);
  void SetWatch(Watch watch, void* loop) {
    watch_ = watch;
    loop_ = loop;
  }
  // True if `fd` is one of the children's pipes (and it was read).
  bool Readable(int fd);

 private:
  struct Making {
    int frame;
    pid_t pid;
    std::string bytes;
  };
  const show::Show& show_;
  const Opening& opening_;
  std::map<int, Ending> made_;
  std::map<int, Making> making_;  // by pipe
  std::map<int, bool> frameMaking_;
  Watch watch_ = nullptr;
  void* loop_ = nullptr;
};

}  // namespace serve
