#pragma once
// Starting a program detached from the dock: no shell, no waiting, no zombie.
#include <string>
#include <vector>

namespace platform {

// Starts `program` (a path, or a name looked up in PATH when it has no slash) with argv
// {program, args...} in the current folder and returns at once. The started process is
// handed to init through an intermediate child that is reaped here, so nothing is left to
// wait for. Answers the started program's process group (the intermediate child's, a new
// session of its own), or 0 when the program could not be started.
// `environment`: NAME=VALUE entries the program gets beside (or instead of) the dock's own.
int SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {});

}  // namespace platform
