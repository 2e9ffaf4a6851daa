#include "source/source_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using tessaline::source::os_error_text;
using tessaline::source::read_source_descriptor;
using tessaline::source::read_source_file;
using tessaline::source::ReadError;
using tessaline::source::ReadResult;
using tessaline::source::SourceText;

class SourceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("tessaline-source-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path dir_;
};

std::string error_of(const ReadResult& result) {
  if (auto* error = std::get_if<ReadError>(&result)) return error->display_text;
  return "(read " + std::to_string(std::get<SourceText>(result).size()) + " bytes)";
}

int open_descriptors() {
  int count = 0;
  for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST_F(SourceFileTest, ReadsARegularFileWholeIntoAnExactBuffer) {
  std::string content = "\xEF\xBB\xBF# Title\r\nline\rend\n";
  for (int i = 0; i < 20000; ++i) content += "more text \xC3\xA9 ";
  ReadResult result = read_source_file(write("doc.md", content));
  ASSERT_TRUE(std::holds_alternative<SourceText>(result)) << error_of(result);
  const SourceText& text = std::get<SourceText>(result);
  EXPECT_EQ(text.view(), content);
  EXPECT_EQ(text.capacity(), content.size());
}

TEST_F(SourceFileTest, ReadsAnEmptyFile) {
  ReadResult result = read_source_file(write("empty.md", ""));
  ASSERT_TRUE(std::holds_alternative<SourceText>(result)) << error_of(result);
  EXPECT_EQ(std::get<SourceText>(result).view(), "");
}

// Files under /proc report a size of 0 and still have content.
TEST_F(SourceFileTest, ReadsAFileWhoseSizeReadsZero) {
  ReadResult result = read_source_file("/proc/self/status");
  ASSERT_TRUE(std::holds_alternative<SourceText>(result)) << error_of(result);
  EXPECT_TRUE(std::get<SourceText>(result).view().starts_with("Name:"));
}

TEST_F(SourceFileTest, ReportsWhyAFileCannotBeRead) {
  std::string valid = write("valid.md", "text");
  std::string invalid = write("invalid.md", std::string(5000, 'a') + "\xC0\x80");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir_.string() + "/missing.md", "No such file or directory (os error 2)"},
      {"", "No such file or directory (os error 2)"},
      {dir_.string(), "Is a directory (os error 21)"},
      {valid + "/below", "Not a directory (os error 20)"},
      {std::string("valid\0.md", 9), "file name contained an unexpected NUL byte"},
      {invalid, "stream did not contain valid UTF-8"},
  };
  int before = open_descriptors();
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(read_source_file(c.path)), c.error) << testing::PrintToString(c.path);
  }
  EXPECT_EQ(open_descriptors(), before) << "a failed read left a file open";
}

TEST(OsErrorText, NamesTheErrorAndItsNumber) {
  EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(13), "Permission denied (os error 13)");
  EXPECT_EQ(os_error_text(99999), "Unknown error 99999 (os error 99999)");
}

// A pipe has no size to reserve from; its content arrives in pieces, and
// signals that interrupt the reader must not end the reading.
TEST(SourceDescriptor, ReadsAPipeToItsEndAcrossInterruptions) {
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read fails with EINTR
  struct sigaction previous;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string content;
  for (int i = 0; i < 30000; ++i) content += "line " + std::to_string(i) + "\n";
  pthread_t reader = pthread_self();
  std::thread writer([&] {
    for (int i = 0; i < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      pthread_kill(reader, SIGUSR1);
    }
    std::string_view rest = content;
    while (!rest.empty()) {
      ssize_t n = ::write(fds[1], rest.data(), std::min<std::size_t>(rest.size(), 1000));
      if (n < 0) break;  // the reader gave up
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fds[1]);
  });
  // A reader that gives up early must not leave the writer blocked.
  auto* previous_pipe = std::signal(SIGPIPE, SIG_IGN);
  ReadResult result = read_source_descriptor(fds[0]);
  ::close(fds[0]);
  writer.join();
  std::signal(SIGPIPE, previous_pipe);
  sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_TRUE(std::holds_alternative<SourceText>(result)) << error_of(result);
  EXPECT_EQ(std::get<SourceText>(result).view(), content);
}

// An input longer than the limit stops being read once it passes it, and an
// invalid byte fails the reading as soon as it has arrived: neither an
// endless stream nor a growing file is read until memory runs out.
TEST(SourceDescriptor, StopsAtTheLimitAndAtTheFirstInvalidByte) {
  struct Case {
    const char* name;
    std::string content;  // written to a pipe; the writer then holds it open
    bool close_after;     // close the pipe after the content
    std::size_t limit;
    std::string outcome;  // error text, or "(read N bytes)"
  };
  const std::string euro = "\xE2\x82\xAC";
  const Case cases[] = {
      {"at the limit", std::string(100000, 'a'), true, 100000, "(read 100000 bytes)"},
      {"one byte past it", std::string(100001, 'a'), false, 100000,
       "file too large (limit 100000 bytes)"},
      {"an invalid byte, then an open pipe", std::string(50000, 'a') + "\xFF", false, 1 << 30,
       "stream did not contain valid UTF-8"},
      {"a sequence cut by the end", std::string(20000, 'a') + "\xE2\x82", true, 1 << 30,
       "stream did not contain valid UTF-8"},
  };
  auto* previous_pipe = std::signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
      // Small writes, so that sequences are cut between reads.
      std::string_view rest = c.content;
      while (!rest.empty()) {
        ssize_t n = ::write(fds[1], rest.data(), std::min<std::size_t>(rest.size(), 4093));
        if (n < 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      // Standing in for an endless stream: more bytes follow, slowly.
      if (!c.close_after) {
        for (int i = 0; i < 200 && ::write(fds[1], "b", 1) == 1; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      ::close(fds[1]);
    });
    EXPECT_EQ(error_of(read_source_descriptor(fds[0], c.limit)), c.outcome);
    ::close(fds[0]);
    writer.join();
  }
  std::signal(SIGPIPE, previous_pipe);

  // Multi-byte sequences split across reads are judged whole.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string content;
  for (int i = 0; i < 20000; ++i) content += "a" + euro;
  std::thread writer([&] {
    for (std::size_t i = 0; i < content.size(); i += 4093) {
      (void)!::write(fds[1], content.data() + i, std::min<std::size_t>(content.size() - i, 4093));
    }
    ::close(fds[1]);
  });
  ReadResult result = read_source_descriptor(fds[0]);
  ::close(fds[0]);
  writer.join();
  ASSERT_TRUE(std::holds_alternative<SourceText>(result)) << error_of(result);
  EXPECT_EQ(std::get<SourceText>(result).view(), content);
}

// A regular file whose size is past the limit is refused before reading.
TEST_F(SourceFileTest, RefusesARegularFileLargerThanTheLimit) {
  std::string path = write("big.md", std::string(5000, 'a'));
  EXPECT_EQ(error_of(read_source_file(path, 4999)), "file too large (limit 4999 bytes)");
  EXPECT_EQ(error_of(read_source_file(path, 5000)), "(read 5000 bytes)");
}

}  // namespace
