#pragma once

namespace zeroin::server {

// The cores this process may run on: its CPU affinity (what taskset, cgroups' cpusets and container
// runtimes set), else the machine's count; at least 1.
int UsableCores();

// Network threads answer what memory can without blocking, so one per core keeps every core busy.
int DefaultNetworkThreads();
// Workers block on the database and Argon2id; two per core keep the cores busy while half of them wait.
int DefaultWorkerThreads();

} // namespace zeroin::server
