#pragma once

#include <string>

// One program per user and display: a lock file in the user's private
// runtime folder, held (flock) while the object lives. The system drops the
// lock when the process ends, however it ends, so a crashed program never
// keeps the next one out.
class CInstanceLock {
public:
    enum class EResult {
        Held,         // ours until the object goes
        Taken,        // another process holds it
        Unavailable,  // no lock could be made (strError says why)
    };

    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Takes the lock of the display (the value of DISPLAY) in the folder,
    // which must be the user's own. A link or anything but a regular file of
    // ours at the lock's name is never opened through.
    EResult Acquire(const std::string& strFolder, const std::string& strDisplay, std::string& strError);

    // The lock file's name for a display: ":0", ":0.0" and "unix:0" are one
    // display (the screen number does not count); bytes other than letters,
    // digits, '.' and '-' become '_'.
    static std::string LockFileName(const std::string& strDisplay);

private:
    int m_fd = -1;
};
