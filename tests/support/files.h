// Files that the tests read and the folders they write into.
#pragma once

#include <string>

// The bytes of a file; empty if it cannot be read.
std::string ReadFile(const std::string& path);

// An empty folder named after `name` and this process under the test's temporary folder.
// Each test runs as a process of its own, and ctest runs several at once: the process id
// keeps one test from emptying another's folder.
std::string FreshFolder(const std::string& name);
