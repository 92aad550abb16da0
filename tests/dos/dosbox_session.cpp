#include "tests/dos/dosbox_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/support/display_refusal.h"

extern char** environ;

namespace dosbox {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// How often the window's title is looked at: a program shorter than this may go unseen.
constexpr auto PollPeriod = std::chrono::milliseconds(20);
// How long a screenshot asked for may take to reach the disk before the next is asked anyway.
constexpr auto ShotSaveLimit = std::chrono::seconds(2);
// How long a key is held down: several of the band's 28 ms frames.
constexpr int KeyHoldMs = 150;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(("{ " + command + "; } 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The program DOSBox 0.74 names in its title: "..., Program: GLOWBUG".
std::string ProgramInTitle(const std::string& title) {
  const size_t at = title.find("Program:");
  if (at == std::string::npos) return "";
  size_t begin = title.find_first_not_of(' ', at + 8);
  if (begin == std::string::npos) return "";
  size_t end = title.find_first_of(" ,", begin);
  return title.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// utime + stime of a process, in seconds.
double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // After the command: state is field 3; utime and stime are fields 14 and 15.
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stoull(field);
    if (n == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// DOSBox's own screenshot key is Ctrl+F5, and its mapper hands the Ctrl to the emulated
// keyboard as well: a key going down, which the program under test sees at port 60h (the band
// ends on it). So the session's mapper gives the screenshot a key of its own, F12, which the
// emulated keyboard then lacks; every other key is bound as DOSBox binds it by default, and
// DOSBox's other hotkeys (Ctrl+F9 and the like), which no test uses, are left unbound.
constexpr const char* ScreenshotKeysym = "F12";

std::string MapperFile() {
  // DOSBox 0.74's default key events and their SDL 1.2 key numbers, F12 left out.
  static const std::pair<const char*, int> keys[] = {
      {"f1", 282},        {"f2", 283},          {"f3", 284},          {"f4", 285},
      {"f5", 286},        {"f6", 287},          {"f7", 288},          {"f8", 289},
      {"f9", 290},        {"f10", 291},         {"f11", 292},         {"space", 32},
      {"esc", 27},        {"equals", 61},       {"grave", 96},        {"tab", 9},
      {"enter", 13},      {"bspace", 8},        {"lbracket", 91},     {"rbracket", 93},
      {"minus", 45},      {"capslock", 301},    {"semicolon", 59},    {"quote", 39},
      {"backslash", 92},  {"lshift", 304},      {"rshift", 303},      {"lalt", 308},
      {"ralt", 307},      {"lctrl", 306},       {"rctrl", 305},       {"comma", 44},
      {"period", 46},     {"slash", 47},        {"printscreen", 316}, {"scrolllock", 302},
      {"pause", 19},      {"pagedown", 281},    {"pageup", 280},      {"insert", 277},
      {"home", 278},      {"delete", 127},      {"end", 279},         {"up", 273},
      {"left", 276},      {"down", 274},        {"right", 275},       {"numlock", 300},
      {"kp_divide", 267}, {"kp_multiply", 268}, {"kp_minus", 269},    {"kp_plus", 270},
      {"kp_period", 266}, {"kp_enter", 271},    {"lessthan", 60}};
  std::ostringstream m;
  for (const auto& [name, key] : keys) m << "key_" << name << " \"key " << key << "\"\n";
  for (char c = '0'; c <= '9'; ++c) m << "key_" << c << " \"key " << int{c} << "\"\n";
  for (char c = 'a'; c <= 'z'; ++c) m << "key_" << c << " \"key " << int{c} << "\"\n";
  for (int n = 0; n <= 9; ++n) m << "key_kp_" << n << " \"key " << 256 + n << "\"\n";
  m << "hand_scrshot \"key 293\"\n";
  return m.str();
}

std::string Configuration(const fs::path& drive, const fs::path& captures, const fs::path& mapper,
                          const Options& options) {
  std::ostringstream c;
  c << "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\nmapperfile=" << mapper.string()
    << "\n"
    << "[dosbox]\nmachine=" << options.machine << "\nmemsize=16\ncaptures=" << captures.string()
    << "\n"
    << "[render]\nframeskip=0\naspect=false\nscaler=none\n"
    << "[cpu]\ncputype=auto\n"
    << (options.cycles == 0 ? "core=auto\ncycles=auto\n"
                            : "core=normal\ncycles=fixed " + std::to_string(options.cycles) + "\n")
    << "[mixer]\nnosound=true\n"
    << "[midi]\nmpu401=none\nmididevice=none\n"
    << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
    << "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
    << "[joystick]\njoysticktype=none\n"
    << "[dos]\nkeyboardlayout=none\n"
    << "[autoexec]\nmount c \"" << drive.string() << "\"\nc:\ncall RUN.BAT\nexit\n";
  return c.str();
}

}  // namespace

std::string MissingPrerequisite() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0)
    return "no X display ($DISPLAY is unset): DOSBox takes keys only in a real window; start "
           "Xvfb and export DISPLAY";
  if (Output("command -v dosbox").empty()) return "dosbox is not installed";
  if (Output("command -v xdotool").empty()) return "xdotool is not installed";
  return "";
}

std::vector<std::string> RecordErrorLevel(const std::string& file) {
  std::vector<std::string> lines = {"set CODE=none"};
  for (int n = 0; n < 256; ++n) {
    const std::string level = std::to_string(n);
    lines.push_back(n == 255 ? "if errorlevel 255 set CODE=255"
                             : "if errorlevel " + level + " if not errorlevel " +
                                   std::to_string(n + 1) + " set CODE=" + level);
  }
  lines.push_back("echo %CODE%>" + file);
  return lines;
}

Session::Session() {
  std::string pattern = (fs::temp_directory_path() / "glowbug-dosbox-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  drive_ = root_ / "c";
  captures_ = root_ / "captures";
  fs::create_directories(drive_);
  fs::create_directories(captures_);
}

Session::~Session() {
  if (std::getenv("GLOWBUG_KEEP_DOSBOX_SCRATCH") == nullptr) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
}

std::string Session::ReadFile(const std::string& name, bool* exists) const {
  std::ifstream in(drive_ / name, std::ios::binary);
  if (exists != nullptr) *exists = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Result Session::Run(const Options& options) {
  // An X server under load now and then refuses a client; that is no result of the program.
  const auto until = Clock::now() + testing_support::DisplayRetryLimit;
  for (;;) {
    Result result = RunOnce(options);
    if (result.started || !testing_support::DisplayRefused(result.log) || Clock::now() >= until)
      return result;
    std::this_thread::sleep_for(testing_support::DisplayRetryPause);
  }
}

Result Session::RunOnce(const Options& options) {
  Result result;
  for (const fs::path& file : options.files)
    fs::copy_file(file, drive_ / file.filename(), fs::copy_options::overwrite_existing);
  std::string batch;
  for (const std::string& line : options.batchLines) batch += line + "\r\n";
  WriteText(drive_ / "RUN.BAT", batch);
  const fs::path conf = root_ / "dosbox.conf", mapper = root_ / "mapper.map";
  WriteText(mapper, MapperFile());
  WriteText(conf, Configuration(drive_, captures_, mapper, options));
  const fs::path log = root_ / "dosbox.log";

  // DOSBox keeps its own files under $HOME; they stay in the scratch folder. SDL is held to
  // X11: when the X server refuses it, SDL would otherwise fall back to drawing in the
  // terminal (libcaca), where no window can take keys; refused, the run is tried again.
  std::vector<std::string> env = {"HOME=" + root_.string(), "SDL_AUDIODRIVER=dummy",
                                  "SDL_VIDEODRIVER=x11"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0 &&
        entry.rfind("SDL_VIDEODRIVER=", 0) != 0)
      env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {"dosbox", "-conf", conf.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "dosbox", &files, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    result.log = "cannot start dosbox";
    return result;
  }

  const auto start = Clock::now();
  std::string window;
  std::vector<Clock::time_point> firstSeen;  // by index into programsSeen
  enum State { Pending, Done, Dropped };
  std::vector<State> actionState(options.actions.size(), Pending);
  double cpuAtStart = -1;
  Clock::time_point cpuStart;
  // DOSBox saves a screenshot at the next frame it draws and keeps one request pending, so a
  // second request before that frame is the same shot. On a busy machine frames come late:
  // a screenshot is asked for only once the one before is on disk (or given up as lost).
  bool shotPending = false;
  int shotsBefore = 0;  // saved when the pending one was asked for
  Clock::time_point shotAsked;
  const auto shotsSaved = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(captures_))
      if (entry.path().extension() == ".png") ++count;
    return count;
  };
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    const auto now = Clock::now();
    if (now - start > options.timeout) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    if (window.empty()) {
      std::istringstream ids(Output("xdotool search --name '^DOSBox'"));
      ids >> window;
      if (!window.empty()) result.started = true;
    }
    if (!window.empty()) {
      const std::string program = ProgramInTitle(Output("xdotool getwindowname " + window));
      if (!program.empty() && std::find(result.programsSeen.begin(), result.programsSeen.end(),
                                        program) == result.programsSeen.end()) {
        result.programsSeen.push_back(program);
        firstSeen.push_back(now);
      }
      if (!options.cpu.program.empty() && result.cpuSeconds < 0) {
        const auto seen =
            std::find(result.programsSeen.begin(), result.programsSeen.end(), options.cpu.program);
        if (seen != result.programsSeen.end() && program == options.cpu.program) {
          const auto since =
              now - firstSeen[static_cast<size_t>(seen - result.programsSeen.begin())];
          if (cpuAtStart < 0 && since >= std::chrono::milliseconds(options.cpu.fromMs)) {
            cpuAtStart = ProcessorSeconds(pid);
            cpuStart = now;
          } else if (cpuAtStart >= 0 && since >= std::chrono::milliseconds(options.cpu.toMs)) {
            result.cpuSeconds = ProcessorSeconds(pid) - cpuAtStart;
            result.wallSeconds = std::chrono::duration<double>(now - cpuStart).count();
          }
        }
      }
      for (size_t a = 0; a < options.actions.size(); ++a) {
        const Action& action = options.actions[a];
        if (actionState[a] != Pending) continue;
        const auto seen =
            std::find(result.programsSeen.begin(), result.programsSeen.end(), action.program);
        if (seen == result.programsSeen.end()) continue;
        // Meant for the program while it runs: once it has gone, the action is dropped.
        if (program != action.program) {
          actionState[a] = Dropped;
          continue;
        }
        const auto due = firstSeen[static_cast<size_t>(seen - result.programsSeen.begin())] +
                         std::chrono::milliseconds(action.afterMs);
        if (now < due) continue;
        if (action.keysym.empty() && shotPending) {
          if (shotsSaved() == shotsBefore && now - shotAsked < ShotSaveLimit) continue;
          shotPending = false;
        }
        // xdotool reports an X error after sending to DOSBox's window; the key arrives.
        // A key is held as a person holds it: a program that reads port 60h once a frame
        // misses a press whose release follows within the same frame.
        if (action.keysym.empty()) {
          shotsBefore = shotsSaved();
          Output("xdotool key --window " + window + " " + ScreenshotKeysym);
          shotPending = true;
          shotAsked = now;
        } else
          Output("xdotool keydown --window " + window + " " + action.keysym + "; sleep " +
                 std::to_string(KeyHoldMs / 1000.0) + "; xdotool keyup --window " + window + " " +
                 action.keysym);
        if (!action.keysym.empty()) ++result.keysSent;
        ++result.actionsDone;
        actionState[a] = Done;
      }
    }
    std::this_thread::sleep_for(PollPeriod);
  }

  std::vector<fs::path> shots;
  for (const auto& entry : fs::directory_iterator(captures_))
    if (entry.path().extension() == ".png") shots.push_back(entry.path());
  std::sort(shots.begin(), shots.end());
  result.screenshots = shots;
  std::ifstream in(log);
  std::ostringstream text;
  text << in.rdbuf();
  result.log = text.str();
  return result;
}

}  // namespace dosbox
