/*
 * Runs programs as child processes with their output captured, and gives tests scratch folders and
 * small file helpers. Both public run functions go through RunChildWith, which forks, redirects
 * the child's output, reads the pipes to their end through Drain and only then collects the exit
 * status. MakeTempFolder adds each folder to a list shared with an exit handler, which acts only
 * in the process that owns the list.
 */
#include "tests/support/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {
namespace {

// Reads both pipes side by side, since a child blocked on a full error pipe would never finish its
// output. Takes over both descriptors and closes each at its end.
void Drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[1 << 16];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the finished pipe can stay in the array while the
        // other is read.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

ChildResult RunChildWith(const std::vector<std::string>& argv, long fileSizeLimit,
                         const std::string& outputPath);

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, long fileSizeLimit) {
  return RunChildWith(argv, fileSizeLimit, "");
}

ChildResult RunChildWithOutputTo(const std::vector<std::string>& argv,
                                 const std::string& outputPath) {
  return RunChildWith(argv, -1, outputPath);
}

namespace {

ChildResult RunChildWith(const std::vector<std::string>& argv, long fileSizeLimit,
                         const std::string& outputPath) {
  ChildResult result;
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the original pipe ends out of the new program; the copies dup2 makes on 1
  // and 2 lack the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  std::vector<std::string> args = argv;
  std::vector<char*> cargv;
  for (auto& a : args) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (outputPath.empty()) {
      dup2(outPipe[1], 1);
    } else {
      const int out = open(outputPath.c_str(), O_WRONLY | O_CLOEXEC);
      if (out < 0) _exit(127);
      dup2(out, 1);
    }
    dup2(errPipe[1], 2);
    if (fileSizeLimit >= 0) {
      // Without a handler SIGXFSZ would kill the child; ignored, the write fails with EFBIG.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(cargv[0], cargv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffered output inherited
    // from the test process.
    _exit(127);
  }
  // Without this the parent itself would hold the write ends open and Drain would never see an end
  // of file.
  close(outPipe[1]);
  close(errPipe[1]);
  Drain(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that returns 3 gives 3; one killed by signal 11 gives 139.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The folders this test process made, removed as it ends (under ctest each test is a process
// of its own) unless a test failed: then they are kept for a look, and said where.
std::vector<std::string>& ScratchFolders() {
  static std::vector<std::string> folders;
  return folders;
}
pid_t ScratchOwner = 0;

void RemoveScratchFolders() {
  // A child forked by a test that calls exit() is not the test ending.
  if (getpid() != ScratchOwner) return;
  const testing::UnitTest* tests = testing::UnitTest::GetInstance();
  const bool failed = tests != nullptr && tests->Failed();
  for (const std::string& folder : ScratchFolders()) {
    std::error_code error;
    // The test may have removed the folder itself, or an earlier call of this handler in the same
    // process did.
    if (!std::filesystem::exists(folder, error)) continue;
    if (failed) {
      std::fprintf(stderr, "kept for the failed test: %s\n", folder.c_str());
      continue;
    }
    std::filesystem::remove_all(folder, error);
    if (error)
      std::fprintf(stderr, "cannot remove %s: %s\n", folder.c_str(), error.message().c_str());
  }
}

}  // namespace

std::string MakeTempFolder(const std::string& parent, const std::string& stem) {
  std::string pattern = parent + "/" + stem + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  // The first folder of this process, which may be a fork that inherited its parent's list: those
  // names are dropped, as they are the parent's to remove.
  if (ScratchOwner != getpid()) {
    ScratchOwner = getpid();
    ScratchFolders().clear();
    // Registered after the list is constructed, so the handler runs before the list is destroyed.
    std::atexit(RemoveScratchFolders);
  }
  // Made absolute so that removal still works after a change of working directory.
  ScratchFolders().push_back(std::filesystem::absolute(buffer.data()).string());
  return buffer.data();
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

}  // namespace testing_support
