// The demo install (the data generator's minimal data folder) for tests that start the client.
#pragma once

#include <string>

namespace testkit {

// Writes the demo install into this test process's lasting folder on the first call and returns its
// path; later calls return the same folder. Fails the test (and returns "") when it cannot be written.
std::string demoInstallDir();

}  // namespace testkit
