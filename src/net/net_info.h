// CNetInfo: the network start-up of the process (one instance for the whole run), and the start-up
// and after-loop steps of the network layer.
#pragma once

class CNetInfo {
public:
    CNetInfo();
    virtual ~CNetInfo();
    CNetInfo(const CNetInfo&) = delete;
    CNetInfo& operator=(const CNetInfo&) = delete;

    bool started() const { return m_started; }

private:
    bool m_started = false;
};

namespace NetStartup {
// Creates the process's CNetInfo and reads the key file of the install folder.
void createNetInfo();
// Creates the first connection object as the current connection.
void createConnection();
// After the main loop: deletes every connection object and the CNetInfo.
void deleteConnectionAndNetInfo();
// The process's CNetInfo, or null.
CNetInfo* netInfo();
}  // namespace NetStartup
