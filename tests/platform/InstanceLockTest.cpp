/*
 * Checks that one holder at a time can claim a display. The display string is reduced to a file
 * name, and Acquire claims that file in the given folder, so two spellings of one display must
 * share a name or both would be Held. The claim ends with the lock object.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/InstanceLock.h"
#include "support/ChildProcess.h"

namespace {

TEST(InstanceLock, NamesOneFilePerDisplay) {
    struct Case {
        const char* display;
        const char* name;
    };
    // The screen number and a "unix" host drop out, so ":0.1" and "unix:0" both give display-0;
    // each slash becomes "_", which keeps "../../x:1" a single name inside the folder.
    const Case kCases[] = {
        {":0", "hovlex-display-0.lock"},
        {":0.1", "hovlex-display-0.lock"},
        {"unix:0", "hovlex-display-0.lock"},
        {":12", "hovlex-display-12.lock"},
        {"localhost:10.0", "hovlex-display-localhost-10.lock"},
        {"/tmp/launch-x/org.xquartz:0", "hovlex-display-_tmp_launch-x_org.xquartz-0.lock"},
        {"../../x:1", "hovlex-display-.._.._x-1.lock"},
        {"", "hovlex-display-.lock"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(CInstanceLock::LockFileName(c.display), c.name);
    }
}

TEST(InstanceLock, OneHolderPerDisplayUntilItGoes) {
    CTempFolder dir;
    std::string strError;
    auto first = std::make_unique<CInstanceLock>();
    ASSERT_EQ(first->Acquire(dir.Path(), ":5", strError), CInstanceLock::EResult::Held) << strError;
    {
        CInstanceLock second;
        // ":5.0" meets the file held for ":5"; the refusal must work between two objects of one
        // process.
        EXPECT_EQ(second.Acquire(dir.Path(), ":5.0", strError), CInstanceLock::EResult::Taken);
        CInstanceLock otherDisplay;
        EXPECT_EQ(otherDisplay.Acquire(dir.Path(), ":6", strError), CInstanceLock::EResult::Held) << strError;
    }
    first.reset();
    CInstanceLock third;
    EXPECT_EQ(third.Acquire(dir.Path(), ":5", strError), CInstanceLock::EResult::Held) << strError;
}

TEST(InstanceLock, NeverOpensThroughALinkOrWithoutAFolder) {
    CTempFolder dir;
    const std::string strTarget = dir / "target";
    ASSERT_TRUE(WriteFileBytes(strTarget, "keep"));
    // The target exists, so following the link would succeed; only refusing it gives Unavailable.
    ASSERT_EQ(::symlink(strTarget.c_str(), (dir / CInstanceLock::LockFileName(":3")).c_str()), 0);
    std::string strError;
    CInstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir.Path(), ":3", strError), CInstanceLock::EResult::Unavailable);
    EXPECT_NE(strError.find(CInstanceLock::LockFileName(":3")), std::string::npos) << strError;
    EXPECT_EQ(ReadFileBytes(strTarget), "keep");
    EXPECT_EQ(lock.Acquire("", ":3", strError), CInstanceLock::EResult::Unavailable);
}

}  // namespace
