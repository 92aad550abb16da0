// An X display of the benchmark's own: Xvfb on the first free display number (-displayfd),
// $DISPLAY pointed at it while this object lives, so that no other client's window (another
// DOSBox, say) is found in place of the benchmark's.
#pragma once

#include <sys/types.h>

#include <string>

namespace bench {

class OwnDisplay {
 public:
  OwnDisplay();   // starts Xvfb; error() says why when it could not
  ~OwnDisplay();  // ends it, and puts $DISPLAY back
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  bool Started() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  pid_t server_ = -1;
  std::string previous_;
  bool hadPrevious_ = false;
  std::string error_;
};

}  // namespace bench
