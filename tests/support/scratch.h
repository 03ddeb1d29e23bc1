// A scratch folder for one test, made the working directory and removed with
// everything in it afterwards; and whole-file reading and writing.
#ifndef QUORVEL_TESTS_SUPPORT_SCRATCH_H
#define QUORVEL_TESTS_SUPPORT_SCRATCH_H

#include <string>

class ScratchDir {
 public:
  // A new folder under the temporary folder, named after `purpose`; with
  // `enter`, the working directory until the destructor.
  explicit ScratchDir(const char* purpose = "test", bool enter = true);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Removes `dir` and everything below it.
void RemoveTree(const std::string& dir);

// The whole content of a file; empty when it can't be read.
std::string ReadWholeFile(const std::string& name);
// Replaces the file's content; false when it can't be written.
bool WriteWholeFile(const std::string& name, const std::string& text);

// A Unix symbolic link `link` (a name in the working directory) to `target`
// (a path from the link's folder), as any program of the user can make one
// beside Wine. Wine 8's CreateSymbolicLink makes nothing and still returns
// success, so /bin/ln is run; false unless Wine sees the link within 5 s.
// `target` must exist then (it may be deleted afterwards: a dangling link).
bool MakeUnixSymlink(const char* target, const char* link);

// A build path (Unix) as Wine sees it.
std::string WinePath(const char* unix_path);

#endif
